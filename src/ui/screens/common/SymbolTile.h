#pragma once

#include <QWidget>

namespace Quorvel {

// A symbol centred on a small rounded tile: the kind of a journal event, the trigger of a rule, a
// piece of advice, the active mode.
class SymbolTile : public QWidget {
    Q_OBJECT

public:
    enum class Look {
        tertiary, // the tertiary fill, the symbol in the primary text colour
        quiet, // the tertiary fill, the symbol in the secondary text colour
        inverse, // the inverse fill and text colour
    };

    SymbolTile(const QString &symbol, qreal pointSize, int edge, qreal cornerRadius, QWidget *parent = nullptr,
        Look look = Look::tertiary);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QString m_symbol;
    qreal m_pointSize;
    qreal m_cornerRadius;
    Look m_look;
};

} // namespace Quorvel
