/*
 * Draws an ellipsis where a text button would draw its label.
 */
#include "ui/screens/automations/RuleMenuButton.h"

#include "ui/design/QuorvelPalette.h"
#include "ui/design/assets/SymbolImages.h"

#include <QPainter>

namespace Quorvel {

RuleMenuButton::RuleMenuButton(const QString &accessibleName, QWidget *parent)
    : MenuTextButton(QString(), parent)
{
    setAccessibleName(accessibleName);
    // Qt shows tooltips that look like markup as rich text, so the name is escaped to keep its
    // characters literal.
    setToolTip(accessibleName.toHtmlEscaped());
}

void RuleMenuButton::paintContent(QPainter &painter, const QuorvelPalette &tokens)
{
    SymbolImages::paint(painter, QRectF(rect()), QStringLiteral("ellipsis"), 14, QFont::Medium, tokens.textPrimary);
}

} // namespace Quorvel
