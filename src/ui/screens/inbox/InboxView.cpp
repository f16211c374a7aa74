/*
 * Shows the library's inbox as two lists, the tabs to review with ticks and bulk actions and the
 * postponed ones with their return times, and turns the user's choices into calls on the inbox
 * store. Each stateChanged runs refresh(), which splits the inbox anew, keeps the visible part in
 * m_visible and updates the rows, the empty states and the header. Row and menu actions start from
 * a tab id and look up the current tab before acting. m_selected holds the ticked ids; refresh()
 * trims it, toggleSelection() and clearSelection() change it, and all three end in
 * refreshHeader().
 */
#include "ui/screens/inbox/InboxView.h"

#include "core/edits/InboxEdits.h"
#include "core/edits/InboxReturnTimes.h"
#include "core/library/LibraryState.h"
#include "model/RussianText.h"
#include "platform/Clock.h"
#include "ui/design/Pills.h"
#include "ui/design/QuorvelButton.h"
#include "ui/design/SectionHeading.h"
#include "ui/design/SurfaceCard.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/screens/inbox/InboxDateSheet.h"
#include "ui/screens/inbox/InboxLists.h"
#include "ui/screens/inbox/InboxRows.h"
#include "ui/shell/MenuText.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

constexpr qint64 hourSeconds = 3600;

} // namespace

InboxView::InboxView(const ScreenContext &context, QWidget *parent)
    : FeaturePage(QStringLiteral("Временные вкладки"),
        QStringLiteral("Несортированные материалы остаются здесь, пока вы не решите, что с ними делать."), parent)
    , m_library(context.store.library)
    , m_inbox(context.store.inbox)
    , m_clock(context.clock)
    , m_count(new TokenLabel(QString(), QuorvelType::sans(22, QFont::Medium), TokenLabel::Colour::primary))
    , m_headerRow(new QHBoxLayout)
    , m_saveSelected(new QuorvelButton(QStringLiteral("Сохранить выбранные"), QuorvelButton::Kind::secondary))
    , m_closeSelected(new QuorvelButton(QStringLiteral("Закрыть выбранные"), QuorvelButton::Kind::quiet))
    , m_postponeSelected(new MenuTextButton(QStringLiteral("Отложить")))
    , m_listCard(new SurfaceCard(0))
    , m_rows(new WindowedRows<QUuid, InboxRow>(
          [this] {
              // This part only creates and wires a row; presentRow() fills it. The handlers take
              // the id from the signal, so the wiring does not depend on which tab the row shows.
              auto *row = new InboxRow;
              connect(row, &InboxRow::selectionToggled, this, &InboxView::toggleSelection);
              connect(row, &InboxRow::saveClicked, this, [this](const QUuid &id) {
                  // The lookup gives the store the tab as it is now. If it has left the inbox
                  // since the row was filled, the click does nothing.
                  if (const std::optional<BrowserTab> tab = inboxTab(id))
                      m_inbox.moveTabToActive(*tab, TabRole::session);
              });
              connect(row, &InboxRow::menuRequested, this, &InboxView::fillMenu);
              return row;
          },
          [this](InboxRow *row, qsizetype index) { presentRow(row, index); }))
    , m_allDone(new EmptyState(QStringLiteral("checkmark.circle"), QStringLiteral("Всё разобрано"),
          QStringLiteral("Новые временные вкладки появятся здесь.")))
    , m_nothingNow(
          new EmptyState(QStringLiteral("clock.badge.checkmark"), QStringLiteral("Сейчас ничего не требует внимания"),
              QStringLiteral("Отложенные вкладки вернутся сами в выбранное время.")))
    , m_postponedSection(new QWidget)
    , m_postponedColumn(new QVBoxLayout(m_postponedSection))
    , m_postponedList(new QVBoxLayout)
    , m_postponedRows(m_postponedList, [this] {
        auto *row = new PostponedRow;
        connect(row, &PostponedRow::resumeClicked, this, [this](const QUuid &id) {
            if (const std::optional<BrowserTab> tab = inboxTab(id))
                m_inbox.resume(*tab);
        });
        return row;
    })
{
    QVBoxLayout *content = contentLayout();
    content->setSpacing(24);

    auto *header = new SurfaceCard(24);
    header->setObjectName(QStringLiteral("inboxHeader"));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(5);
    texts->addWidget(m_count);
    auto *hint = new TokenLabel(QStringLiteral("Закрытая вкладка попадёт в историю, откуда её можно восстановить."),
        QuorvelType::sans(14, QFont::Normal), TokenLabel::Colour::secondary);
    hint->setWordWrap(true);
    texts->addWidget(hint);
    m_headerRow->addLayout(texts, 1);
    m_headerRow->addWidget(m_saveSelected);
    m_headerRow->addWidget(m_closeSelected);
    m_headerRow->addWidget(m_postponeSelected);
    header->contentLayout()->addLayout(m_headerRow);
    content->addWidget(header);

    auto *bulkMenu = new QMenu(m_postponeSelected);
    m_postponeSelected->setMenu(bulkMenu);
    // Takes a function of the current moment rather than a date, so the time is worked out when
    // the entry is chosen, not when the menu is built.
    const auto postponeSelected = [this](const std::function<QDateTime(const QDateTime &)> &until) {
        // The store gets a copy because a state change during the call runs refresh(), which trims
        // m_selected itself.
        const QSet<QUuid> selected = m_selected;
        // The date is computed once for the whole set, so the tabs get the same return time:
        // chosen at 14:20, an hour gives 15:20 for each of them.
        m_inbox.postponeAll(selected, until(m_clock.now()));
        clearSelection();
    };
    connect(bulkMenu->addAction(QStringLiteral("На час")), &QAction::triggered, this,
        [postponeSelected] { postponeSelected([](const QDateTime &now) { return now.addSecs(hourSeconds); }); });
    connect(bulkMenu->addAction(QStringLiteral("До завтра")), &QAction::triggered, this,
        [postponeSelected] { postponeSelected(InboxReturnTimes::tomorrowMorning); });
    connect(m_saveSelected, &QAbstractButton::clicked, this, [this] {
        // Copied for the same reason as in the bulk postponing above.
        const QSet<QUuid> selected = m_selected;
        m_inbox.saveSelected(selected);
        clearSelection();
    });
    connect(m_closeSelected, &QAbstractButton::clicked, this, [this] {
        const QSet<QUuid> selected = m_selected;
        m_inbox.closeSelected(selected);
        // The ticks go whatever the store did, so a tab that stays in the list is no longer
        // selected.
        clearSelection();
    });

    m_listCard->setObjectName(QStringLiteral("inboxList"));
    m_listCard->contentLayout()->setSpacing(0);
    // The rows and the two empty states share this card; refresh() decides which of them has
    // something to show.
    m_listCard->contentLayout()->addWidget(m_rows);
    m_listCard->contentLayout()->addWidget(m_allDone);
    m_listCard->contentLayout()->addWidget(m_nothingNow);
    content->addWidget(m_listCard);

    m_postponedSection->setObjectName(QStringLiteral("postponed"));
    m_postponedColumn->setContentsMargins(0, 0, 0, 0);
    m_postponedColumn->setSpacing(12);
    auto *postponedCard = new SurfaceCard(0);
    m_postponedList->setContentsMargins(0, 0, 0, 0);
    m_postponedList->setSpacing(0);
    postponedCard->contentLayout()->addLayout(m_postponedList);
    m_postponedColumn->addWidget(postponedCard);
    content->addWidget(m_postponedSection);

    connect(&m_library, &LibraryState::stateChanged, this, &InboxView::refresh);
    // The signal reports only later changes, so the first fill is done by hand.
    refresh();
}

InboxView::~InboxView() = default;

void InboxView::refresh()
{
    const PersistedState &state = m_library.state();
    // One moment for the whole refresh, so that the two lists split the inbox exactly.
    const QDateTime now = m_clock.now();
    const InboxLists::Partition lists = InboxLists::partition(state.inbox, now);

    QSet<QUuid> visibleIDs;
    QList<QUuid> keys;
    for (const BrowserTab &tab : lists.visible) {
        keys.append(tab.id);
        visibleIDs.insert(tab.id);
    }
    // The ticks count only rows on screen, so the count and the bulk actions match what is ticked.
    m_selected.intersect(visibleIDs);
    // This must come before setKeys(): presentRow() looks tabs up in m_visible by index, and the
    // indexes are right only if the list and the keys come from the same split.
    m_visible = lists.visible;
    m_rows->setKeys(keys);
    // At most one empty state shows. With no tabs at all it is m_allDone, with none visible but
    // three postponed it is m_nothingNow, and with a visible tab it is neither.
    m_allDone->setVisible(lists.visible.isEmpty() && lists.postponed.isEmpty());
    m_nothingNow->setVisible(lists.visible.isEmpty() && !lists.postponed.isEmpty());

    QList<QUuid> postponedKeys;
    for (const BrowserTab &tab : lists.postponed)
        postponedKeys.append(tab.id);
    const QLocale locale = QLocale::system();
    // The last row gets no divider: with three rows this is 2, so rows 0 and 1 have one. For an
    // empty list it is -1 and there is no row to compare.
    const qsizetype lastPostponed = postponedKeys.size() - 1;
    m_postponedRows.sync(postponedKeys, [&](PostponedRow *row, qsizetype at) {
        const BrowserTab &tab = lists.postponed[at];
        row->setTab(tab, tab.postponedUntil ? InboxLists::returnTimeText(*tab.postponedUntil, locale) : QString());
        row->setDividerShown(at < lastPostponed);
    });
    // Going from two postponed tabs to three replaces the heading, while a refresh with the same
    // number keeps it. At zero the heading may be rebuilt too, but the whole section is hidden
    // below.
    if (lists.postponed.size() != m_headingCount) {
        // A heading keeps its texts for life: a new count takes a new one.
        delete m_postponedHeading;
        m_postponedHeading = new SectionHeading(QStringLiteral("Отложенные"),
            RussianText::tabs(lists.postponed.size()) + QStringLiteral(" вернутся на разбор автоматически"));
        // Index 0 keeps the heading above the card that the constructor put in this column.
        m_postponedColumn->insertWidget(0, m_postponedHeading);
        // A child added to a parent that is already visible does not appear by itself, so it is
        // shown explicitly.
        m_postponedHeading->show();
        m_headingCount = lists.postponed.size();
    }
    m_postponedSection->setVisible(!lists.postponed.isEmpty());

    const QString count = QStringLiteral("На разбор: ") + QString::number(state.inbox.size());
    if (m_count->text() != count)
        m_count->setText(count);
    // Comes after the trimming of m_selected, since ticked tabs may have left the list and changed
    // the number in the pill.
    refreshHeader();
}

void InboxView::refreshHeader()
{
    const bool any = !m_selected.isEmpty();
    // The pill is replaced only when the number changes: ticking a third tab deletes the one for
    // two and builds one for three. Unchanged selections leave it alone.
    if (any && m_selected.size() != m_pillCount) {
        delete m_selectionPill;
        m_selectionPill = new StatusPill(
            QStringLiteral("Выбрано: ") + QString::number(m_selected.size()), QStringLiteral("checkmark.circle"), true);
        // Position 1 lies between the texts at 0 and the bulk buttons.
        m_headerRow->insertWidget(1, m_selectionPill);
        m_selectionPill->show();
        m_pillCount = m_selected.size();
    } else if (!any && m_selectionPill) {
        delete m_selectionPill;
        m_selectionPill = nullptr;
        // No selection has this size, so the next tick builds a new pill even if its number equals
        // that of the last one shown.
        m_pillCount = -1;
    }
    m_saveSelected->setVisible(any);
    m_closeSelected->setVisible(any);
    m_postponeSelected->setVisible(any);
}

void InboxView::presentRow(InboxRow *row, qsizetype index) const
{
    // The index must be a position in m_visible, which holds as long as refresh() sets the list
    // and the keys together.
    const BrowserTab &tab = m_visible[index];
    row->setTab(tab);
    // The tick is taken from m_selected, not from the widget, so a row shown anew gets the right
    // state.
    row->setSelected(m_selected.contains(tab.id));
    row->setDividerShown(index < m_visible.size() - 1);
}

void InboxView::toggleSelection(const QUuid &tabID)
{
    // remove() returns false when the id was not in the set, so an unticked tab is added and a
    // ticked one is taken out.
    if (!m_selected.remove(tabID))
        m_selected.insert(tabID);
    // There may be no row widget for this tab at the moment. The set still records the tick, and
    // presentRow() applies it when the row is filled.
    if (InboxRow *shown = m_rows->widget(tabID))
        shown->setSelected(m_selected.contains(tabID));
    refreshHeader();
}

void InboxView::clearSelection()
{
    m_selected.clear();
    // Only existing widgets need unticking here; others read the emptied set in presentRow().
    for (InboxRow *row : m_rows->widgets())
        row->setSelected(false);
    refreshHeader();
}

std::optional<BrowserTab> InboxView::inboxTab(const QUuid &tabID) const
{
    // Searches the live inbox, postponed tabs included, and returns a copy, so the result stays
    // valid while the action that uses it changes the library. An id no longer in the inbox gives
    // nullopt.
    for (const BrowserTab &tab : m_library.state().inbox) {
        if (tab.id == tabID)
            return tab;
    }
    return std::nullopt;
}

void InboxView::fillMenu(InboxRow *row)
{
    QMenu *menu = row->menu();
    // The entries are rebuilt at each opening, so they belong to the row's present tab and the
    // modes are the current ones.
    menu->clear();
    // The id is copied out because the row may show another tab by the time an entry is chosen.
    const QUuid id = row->tab().id;
    // Wraps an action in a slot that finds the tab again when triggered and does nothing if it has
    // gone. It captures the id by value, so it does not depend on the row.
    const auto withTab = [this](const QUuid &id, const std::function<void(const BrowserTab &)> &act) {
        return [this, id, act] {
            if (const std::optional<BrowserTab> tab = inboxTab(id))
                act(*tab);
        };
    };
    // The clock is read when the entry is chosen: with the menu opened at 10:00 and an hour chosen
    // at 10:05, the tab returns at 11:05.
    const auto postpone = [this, withTab, id](QDateTime (*until)(const QDateTime &)) {
        return withTab(id, [this, until](const BrowserTab &tab) { m_inbox.postpone(tab, until(m_clock.now())); });
    };

    connect(menu->addAction(QStringLiteral("Сохранить как справочную")), &QAction::triggered, this,
        withTab(id, [this](const BrowserTab &tab) { m_inbox.moveTabToActive(tab, TabRole::reference); }));

    QMenu *later = menu->addMenu(QStringLiteral("Отложить"));
    connect(later->addAction(QStringLiteral("На час")), &QAction::triggered, this,
        postpone([](const QDateTime &now) { return now.addSecs(hourSeconds); }));
    connect(later->addAction(QStringLiteral("До завтра")), &QAction::triggered, this,
        postpone(InboxReturnTimes::tomorrowMorning));
    connect(later->addAction(QStringLiteral("До понедельника")), &QAction::triggered, this,
        postpone(InboxReturnTimes::nextMondayMorning));
    later->addSeparator();
    // Queued: the sheet opens once the menu has closed.
    connect(
        later->addAction(QStringLiteral("Выбрать дату…")), &QAction::triggered, this, [this, id] { openDateSheet(id); },
        Qt::QueuedConnection);

    QMenu *move = menu->addMenu(QStringLiteral("Переместить в другой режим"));
    for (const WorkMode &mode : InboxLists::moveTargets(m_library.state())) {
        // Copied because mode refers into a temporary list that ends with this loop, while the
        // slot runs later.
        const QUuid modeID = mode.id;
        connect(move->addAction(MenuText::literal(mode.name)), &QAction::triggered, this,
            withTab(id, [this, modeID](const BrowserTab &tab) { m_inbox.moveTab(tab, modeID); }));
    }

    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Закрыть")), &QAction::triggered, this,
        withTab(id, [this](const BrowserTab &tab) { m_inbox.close(tab); }));
}

InboxDateSheet *InboxView::openDateSheet(const QUuid &tabID)
{
    // The queued call can arrive after the tab has left the inbox; then no sheet opens and the
    // caller gets nullptr.
    const std::optional<BrowserTab> tab = inboxTab(tabID);
    if (!tab)
        return nullptr;
    // Rejecting an earlier sheet closes it without a postpone request, so its date is dropped and
    // the new sheet takes its place.
    if (m_sheet)
        m_sheet->reject();
    // Always tomorrow morning, never the date of an earlier sheet.
    const QDateTime now = m_clock.now();
    // The same moment serves the suggested date and the sheet's minimum, so the two cannot
    // disagree about the current time.
    m_sheet = new InboxDateSheet(*tab, InboxReturnTimes::tomorrowMorning(now), now, this);
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    // The tab that arrives here is the sheet's own copy from when it opened, not a fresh lookup.
    connect(m_sheet, &InboxDateSheet::postponeRequested, this,
        [this](const BrowserTab &chosen, const QDateTime &until) { m_inbox.postpone(chosen, until); });
    // open() returns at once, so the choice arrives later through the signal. The sheet deletes
    // itself on closing, and the returned pointer must not be used after that.
    m_sheet->open();
    return m_sheet;
}

QList<QUuid> InboxView::visibleTabIDs() const
{
    QList<QUuid> ids;
    ids.reserve(m_visible.size());
    // Read from the stored list and not from row widgets, so tabs without a widget are included.
    for (const BrowserTab &tab : m_visible)
        ids.append(tab.id);
    return ids;
}

QList<QUuid> InboxView::postponedTabIDs() const
{
    QList<QUuid> ids;
    // Unlike the visible ids, these come from the row widgets, so they tell what the postponed
    // rows show.
    for (PostponedRow *row : m_postponedRows.widgets())
        ids.append(row->tab().id);
    return ids;
}

InboxRow *InboxView::row(const QUuid &tabID) const
{
    // Callers must allow for null when the tab has no row widget, as toggleSelection() does.
    return m_rows->widget(tabID);
}

PostponedRow *InboxView::postponedRow(const QUuid &tabID) const
{
    return m_postponedRows.widget(tabID);
}

EmptyState *InboxView::emptyState() const
{
    // isVisibleTo() asks whether the state would show within its card, so the answer holds even
    // while the page itself is hidden; isVisible() would then be false. With visible tabs the
    // result is nullptr.
    if (m_allDone->isVisibleTo(m_listCard))
        return m_allDone;
    return m_nothingNow->isVisibleTo(m_listCard) ? m_nothingNow : nullptr;
}

} // namespace Quorvel
