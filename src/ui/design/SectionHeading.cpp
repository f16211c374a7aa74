/*
 * Builds two small blocks of text out of child widgets, entirely in their constructors. Each block
 * stacks its children in a vertical layout and keeps no pointer to them, so later changes of look
 * are handled by the children themselves.
 */
#include "ui/design/SectionHeading.h"

#include "ui/design/SymbolGlyph.h"
#include "ui/design/Theme.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/design/assets/SymbolImages.h"

#include <QPainter>
#include <QVBoxLayout>
#include <QtMath>

namespace Quorvel {

SectionHeading::SectionHeading(const QString &title, const std::optional<QString> &detail, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new TokenLabel(title, QuorvelType::sans(22, QFont::Medium), TokenLabel::Colour::inherited, this));
    // Without a value there is no second label and no gap; an empty string still adds a label.
    if (detail) {
        auto *line = new TokenLabel(
            *detail, QuorvelType::sans(14, QFont::Normal), TokenLabel::Colour::hierarchicalSecondary, this);
        line->setWordWrap(true);
        column->addWidget(line);
    }
}

EmptyState::EmptyState(const QString &icon, const QString &title, const QString &detail, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(48, 48, 48, 48);
    column->setSpacing(12);
    // The tint is passed as a pointer to a palette member, so the glyph picks the actual colour
    // when it paints.
    column->addWidget(new SymbolGlyph(icon, 26, &QuorvelPalette::textTertiary, this), 0, Qt::AlignHCenter);
    auto *heading = new TokenLabel(title, QuorvelType::sans(13, QFont::Medium), TokenLabel::Colour::inherited, this);
    // Centres the lines inside the label, which matters once the text wraps.
    heading->setAlignment(Qt::AlignHCenter);
    heading->setWordWrap(true);
    column->addWidget(heading);
    auto *line = new TokenLabel(detail, QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary, this);
    line->setAlignment(Qt::AlignHCenter);
    line->setWordWrap(true);
    column->addWidget(line);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

} // namespace Quorvel
