#pragma once

#include "ui/design/QuorvelPalette.h"

#include <QWidget>

namespace Quorvel {

// One symbol at a point size, regular weight, tinted with a colour of the palette in force.
class SymbolGlyph : public QWidget {
public:
    SymbolGlyph(const QString &name, qreal pointSize, QColor QuorvelPalette::*colour, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    qreal m_pointSize;
    QColor QuorvelPalette::*m_colour;
};

} // namespace Quorvel
