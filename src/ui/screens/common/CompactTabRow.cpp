/*
 * Shows one tab on a line and keeps the widgets in step with a stored copy of it. The constructor
 * lays out icon, texts, role and a hidden trailing text; extra controls are appended after these.
 * setTab() compares against the copy, updates the widgets in place and swaps only the role pill.
 */
#include "ui/screens/common/CompactTabRow.h"

#include "model/BoundedText.h"
#include "ui/design/Pills.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/screens/common/ElidedLabel.h"
#include "ui/screens/common/TabIcon.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Quorvel {

CompactTabRow::CompactTabRow(const BrowserTab &tab, QWidget *parent)
    : QWidget(parent)
    , m_tab(tab)
    , m_row(new QHBoxLayout(this))
    , m_icon(new TabIcon(TabIcon::Badge::sleeping, 30, this))
    , m_title(new ElidedLabel(tab.title, QuorvelType::sans(13, QFont::Medium), TokenLabel::Colour::primary))
    , m_domain(new ElidedLabel(tab.domain, QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary))
    , m_role(new RolePill(tab.role))
    , m_trailingText(new TokenLabel(QString(), QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary))
{
    m_icon->setTab(tab);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(12);
    m_row->addWidget(m_icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_domain);
    // The texts take the room that is left and are the first to give it up.
    m_row->addLayout(texts, 1);
    m_row->addWidget(m_role);
    // Hidden widgets take no room in a layout, so an unused text leaves no gap.
    m_trailingText->hide();
    m_row->addWidget(m_trailingText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    refreshAccessibleName();
}

void CompactTabRow::setTab(const BrowserTab &tab)
{
    if (tab == m_tab)
        return;
    // Kept before m_tab is overwritten, as the role test below needs the previous value.
    const TabRole oldRole = m_tab.role;
    m_tab = tab;
    m_icon->setTab(tab);
    m_title->setFullText(tab.title);
    m_domain->setFullText(tab.domain);
    if (tab.role != oldRole) {
        // A pill keeps its role for life: a new one takes the old one's place.
        auto *role = new RolePill(tab.role);
        // replaceWidget() hands back the old layout item, which the caller must delete. That does
        // not delete the pill itself, hence the separate delete. Pointers taken earlier from
        // rolePill() are invalid after this.
        delete m_row->replaceWidget(m_role, role);
        delete m_role;
        m_role = role;
        m_role->show();
    }
    refreshAccessibleName();
}

void CompactTabRow::setTrailingText(const QString &text)
{
    m_trailingText->setText(text);
    m_trailingText->setVisible(!text.isEmpty());
}

QString CompactTabRow::trailingText() const
{
    return m_trailingText->text();
}

void CompactTabRow::addTrailingWidget(QWidget *widget)
{
    m_row->addWidget(widget);
}

bool CompactTabRow::showsSleepingBadge() const
{
    return m_icon->showsBadge();
}

void CompactTabRow::refreshAccessibleName()
{
    // Built from the tab and not from the labels, whose visible text may be elided.
    setAccessibleName(boundedText(m_tab.title) + QStringLiteral(", ") + boundedText(m_tab.domain));
}

} // namespace Quorvel
