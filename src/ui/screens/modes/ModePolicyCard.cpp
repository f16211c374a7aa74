/*
 * Stacks a symbol and a heading, fixed at construction, over a value and a detail that display()
 * replaces. The two labels are the only store of those texts, and value() and detail() read them
 * back.
 */
#include "ui/screens/modes/ModePolicyCard.h"

#include "ui/design/TokenLabel.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/screens/modes/ModeSymbolView.h"

#include <QVBoxLayout>

namespace Quorvel {

ModePolicyCard::ModePolicyCard(const QString &symbol, const QString &title, QWidget *parent)
    : SurfaceCard(24, parent)
    , m_value(new TokenLabel(QString(), QuorvelType::sans(13, QFont::Medium), TokenLabel::Colour::primary))
    , m_detail(new TokenLabel(QString(), QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary))
{
    QVBoxLayout *column = contentLayout();
    column->setSpacing(12);
    column->addWidget(new ModeSymbolView(symbol, { QSize(21, 21), 17, QFont::Normal }), 0, Qt::AlignLeft);
    auto *heading
        = new TokenLabel(title.toUpper(), QuorvelType::sans(11, QFont::DemiBold), TokenLabel::Colour::tertiary);
    heading->setTracking(0.7);
    column->addWidget(heading);
    m_value->setWordWrap(true);
    m_detail->setWordWrap(true);
    column->addWidget(m_value);
    column->addWidget(m_detail);
    // Takes up the spare height, so the texts stay together at the top of a tall card.
    column->addStretch(1);
    // Lets the card grow vertically past its content, so cards side by side in a row can share one
    // height.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
}

void ModePolicyCard::display(const QString &value, const QString &detail)
{
    m_value->setText(value);
    m_detail->setText(detail);
}

QString ModePolicyCard::value() const
{
    return m_value->text();
}

QString ModePolicyCard::detail() const
{
    return m_detail->text();
}

} // namespace Quorvel
