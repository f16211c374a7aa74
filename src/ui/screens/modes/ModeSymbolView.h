#pragma once

#include "ui/design/QuorvelPalette.h"

#include <QWidget>

namespace Quorvel {

// A mode's symbol that follows renames in place: drawn at a point size and weight in a palette
// colour, centred in a box of the given size, optionally on a rounded inverse tile.
class ModeSymbolView : public QWidget {
    Q_OBJECT

public:
    struct Look {
        QSize box;
        qreal pointSize = 13;
        QFont::Weight weight = QFont::Normal;
        QColor QuorvelPalette::*ink = &QuorvelPalette::textPrimary;
        bool tile = false; // a continuous rounded tile in backgroundInverse, corner 13
    };

    ModeSymbolView(const QString &name, const Look &look, QWidget *parent = nullptr);

    const QString &name() const { return m_name; }
    void setName(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    Look m_look;
};

} // namespace Quorvel
