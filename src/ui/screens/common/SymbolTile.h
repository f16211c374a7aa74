#pragma once

#include <QWidget>

namespace Quorvel {

// A symbol centred on a small rounded tile of the tertiary fill, in the primary text colour: the
// kind of a journal event, the trigger of a rule.
class SymbolTile : public QWidget {
    Q_OBJECT

public:
    SymbolTile(const QString &symbol, qreal pointSize, int edge, qreal cornerRadius, QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QString m_symbol;
    qreal m_pointSize;
    qreal m_cornerRadius;
};

} // namespace Quorvel
