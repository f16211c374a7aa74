/*
 * Builds the two cards that show the start of the active mode's tabs and of the history. Both cut
 * their list to a fixed length, collect the ids and let KeyedRows pair rows with ids, filling a
 * row by its position in the cut list. An empty cut list brings up the empty state. History rows
 * also keep their event, so their relative times can be refreshed alone, without the history being
 * passed again.
 */
#include "ui/screens/home/HomeRecent.h"

#include "ui/screens/common/SymbolTile.h"
#include "model/RussianText.h"
#include "ui/design/ContinuousShape.h"
#include "ui/design/Pills.h"
#include "ui/design/SectionHeading.h"
#include "ui/design/Theme.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/design/assets/SymbolImages.h"
#include "ui/screens/common/CompactTabRow.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace Quorvel {

HomeSessionCard::HomeSessionCard(QWidget *parent)
    : SurfaceCard(24, parent)
    , m_list(new QVBoxLayout)
    , m_rows(m_list, [] { return new CompactTabRow(BrowserTab {}); })
    , m_empty(new EmptyState(QStringLiteral("rectangle.stack.badge.plus"), QStringLiteral("Сессия пока пуста"),
          QStringLiteral("Добавьте вкладки в режиме или подключите браузер.")))
{
    setObjectName(QStringLiteral("session"));
    contentLayout()->setSpacing(18);
    auto *header = new QHBoxLayout;
    header->addWidget(
        new SectionHeading(QStringLiteral("Текущая сессия"), QStringLiteral("Последний рабочий набор")), 1);
    header->addWidget(new StatusPill(QStringLiteral("Активна"), QStringLiteral("circle.fill"), true));
    contentLayout()->addLayout(header);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(18);
    contentLayout()->addLayout(m_list);
    contentLayout()->addWidget(m_empty);
    // Takes the spare height when the card beside this one is taller, so the rows stay together at
    // the top.
    contentLayout()->addStretch(1);
}

void HomeSessionCard::showTabs(const QList<BrowserTab> &tabs)
{
    // mid() stops at the end of a shorter list: 9 tabs give 4 rows, 2 tabs give 2.
    const QList<BrowserTab> first = tabs.mid(0, shownTabs);
    QList<QUuid> keys;
    for (const BrowserTab &tab : first)
        keys.append(tab.id);
    // The keys were collected from this same cut list in order, so a row's position is also its
    // tab's index.
    m_rows.sync(keys, [&](CompactTabRow *row, qsizetype at) { row->setTab(first[at]); });
    m_empty->setVisible(first.isEmpty());
}

RecentActionRow::RecentActionRow(QWidget *parent)
    : QWidget(parent)
    , m_symbol(new SymbolTile(QString(), 12, 28, 8, this, SymbolTile::Look::quiet))
    , m_title(new TokenLabel(QString(), QuorvelType::sans(13, QFont::Medium), TokenLabel::Colour::primary))
    , m_detail(new TokenLabel(QString(), QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary))
    , m_time(new TokenLabel(QString(), QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::tertiary))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(m_symbol, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    m_title->setWordWrap(true);
    m_detail->setWordWrap(true);
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    row->addLayout(texts, 1);
    row->addWidget(m_time, 0, Qt::AlignTop);
}

void RecentActionRow::setEvent(const HistoryEvent &event, const QDateTime &now)
{
    // An event equal to the stored one leaves the symbol and texts alone. The time is still
    // refreshed below, because it depends on now as well.
    if (!(event == m_event)) {
        m_event = event;
        m_symbol->setSymbol(symbol(event.kind));
        m_title->setText(event.title);
        m_detail->setText(event.detail);
        // A hidden label takes no room in the layout, so an event without detail leaves no blank
        // line under its title.
        m_detail->setVisible(!event.detail.isEmpty());
    }
    refreshTime(now);
}

void RecentActionRow::refreshTime(const QDateTime &now)
{
    // Worked out from the stored event, so the time can move on without a new setEvent(). The
    // label is touched only when the words differ.
    const QString text = RussianText::relativeTime(m_event.createdAt, now);
    if (text != m_time->text())
        m_time->setText(text);
}

HomeRecentCard::HomeRecentCard(QWidget *parent)
    : SurfaceCard(24, parent)
    , m_list(new QVBoxLayout)
    , m_rows(m_list, [] { return new RecentActionRow; })
    , m_empty(new EmptyState(QStringLiteral("clock.arrow.circlepath"), QStringLiteral("Действий пока нет"),
          QStringLiteral("Здесь появятся переключения, снимки и обратимые изменения.")))
{
    setObjectName(QStringLiteral("recent"));
    contentLayout()->setSpacing(18);
    contentLayout()->addWidget(
        new SectionHeading(QStringLiteral("Последние действия"), QStringLiteral("Недавние обратимые изменения")));
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(18);
    contentLayout()->addLayout(m_list);
    contentLayout()->addWidget(m_empty);
    contentLayout()->addStretch(1);
}

void HomeRecentCard::showEvents(const QList<HistoryEvent> &history, const QDateTime &now)
{
    // Takes events from the front, so the history has to come newest first for these to be the
    // latest.
    const QList<HistoryEvent> latest = history.mid(0, shownEvents);
    QList<QUuid> keys;
    for (const HistoryEvent &event : latest)
        keys.append(event.id);
    m_rows.sync(keys, [&](RecentActionRow *row, qsizetype at) { row->setEvent(latest[at], now); });
    m_empty->setVisible(latest.isEmpty());
}

void HomeRecentCard::refreshTimes(const QDateTime &now)
{
    // Reaches only the rows made by showEvents(); before that, or with an empty history, there is
    // nothing to do.
    for (RecentActionRow *row : m_rows.widgets())
        row->refreshTime(now);
}

} // namespace Quorvel
