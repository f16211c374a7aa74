/*
 * Keeps the home page in step with the store. The constructor builds the sections once and
 * connects their signals to the store's services; a click only asks a service, and the page
 * changes when the library or the connections report it. refresh() then reads the state and hands
 * it to the sections, comparing the active mode's id with the one last shown to decide whether the
 * page moves. Relative times run apart from this, on a one-shot timer that arms itself again while
 * the page is shown.
 */
#include "ui/screens/home/HomeView.h"

#include "core/connections/StoreConnections.h"
#include "core/edits/TabEdits.h"
#include "core/library/LibraryState.h"
#include "core/runtime/LocalInsightsService.h"
#include "core/runtime/LocalRecommendationService.h"
#include "core/services/ModeShortcutRegistration.h"
#include "core/switching/ModeSwitcher.h"
#include "platform/Clock.h"
#include "platform/GlobalKeys.h"
#include "ui/SessionLimits.h"
#include "ui/design/AdaptiveGridLayout.h"
#include "ui/design/MetricCard.h"
#include "ui/design/SectionHeading.h"
#include "ui/design/Theme.h"
#include "ui/design/Transition.h"
#include "ui/screens/home/HomeAnalytics.h"
#include "ui/screens/home/HomeConnectorBanner.h"
#include "ui/screens/home/HomeFigures.h"
#include "ui/screens/home/HomeHero.h"
#include "ui/screens/home/HomeRecent.h"
#include "ui/screens/home/ModeChip.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace Quorvel {

namespace {

constexpr std::chrono::seconds timeRefreshInterval { 60 };

} // namespace

HomeView::HomeView(const ScreenContext &context, QWidget *parent)
    : FeaturePage(
        QStringLiteral("С возвращением."), QStringLiteral("Браузер организован вокруг вашей текущей задачи."), parent)
    , m_context(context)
    , m_hero(new HomeHero)
    , m_banner(new HomeConnectorBanner)
    , m_metricGrid(new AdaptiveGridLayout(140, AdaptiveGridLayout::unbounded, 16))
    , m_analytics(new HomeAnalyticsCard)
    , m_assistant(new HomeAssistantCard)
    , m_tileGrid(new AdaptiveGridLayout(148, AdaptiveGridLayout::unbounded, 12))
    , m_tiles(m_tileGrid,
          [this] {
              // A tile starts with a blank mode, and the sync in refresh() gives it the real one.
              // The click therefore asks the tile for its mode at that moment instead of capturing
              // an id here.
              auto *tile = new ModeChip(WorkMode {}, false);
              connect(tile, &QAbstractButton::clicked, this,
                  [this, tile] { m_context.store.switcher.switchTo(tile->mode().id); });
              return tile;
          })
    , m_session(new HomeSessionCard)
    , m_recent(new HomeRecentCard)
{
    const StoreParts &store = m_context.store;
    QVBoxLayout *content = contentLayout();
    content->setSpacing(24);

    content->addWidget(m_hero);
    // The active mode is looked up at the click, so the button applies whichever mode is active by
    // then.
    connect(m_hero, &HomeHero::continueClicked, this,
        [this] { m_context.store.switcher.switchTo(m_context.store.library.activeMode().id); });

    content->addWidget(m_banner);
    connect(m_banner, &HomeConnectorBanner::connectClicked, this,
        [this](BrowserKind kind) { m_context.store.connections.installConnector(kind); });

    m_metricGrid->setMaximumColumns(4);
    m_metricGrid->setBalanced(true);
    // Blank input is enough here: this call settles how many cards there are and their eyebrows.
    // refresh() later sets values and details by the same index, so metrics() has to return the
    // same figures in the same order whatever it is given.
    for (const HomeFigures::Metric &figure : HomeFigures::metrics(WorkMode {}, 0, 0)) {
        m_metrics.append(new MetricCard(figure.eyebrow, figure.value, figure.detail));
        m_metricGrid->addWidget(m_metrics.back());
    }
    auto *metrics = new QWidget;
    metrics->setObjectName(QStringLiteral("metrics"));
    metrics->setLayout(m_metricGrid);
    content->addWidget(metrics);

    content->addWidget(m_analytics);
    connect(m_analytics, &HomeAnalyticsCard::cleanDuplicatesClicked, this,
        [this] { m_context.store.tabs.cleanDuplicateTabs(); });
    connect(m_analytics, &HomeAnalyticsCard::reviewStaleClicked, this,
        [this] { m_context.store.tabs.moveStaleTabsToInbox(); });

    content->addWidget(m_assistant);
    connect(m_assistant, &HomeAssistantCard::actionClicked, this, [this](LocalRecommendationAction action) {
        switch (action) {
        case LocalRecommendationAction::removeDuplicates:
            m_context.store.tabs.cleanDuplicateTabs();
            break;
        case LocalRecommendationAction::reviewStaleTabs:
            m_context.store.tabs.moveStaleTabsToInbox();
            break;
        case LocalRecommendationAction::none:
            break;
        }
    });

    auto *modes = new QWidget;
    modes->setObjectName(QStringLiteral("modes"));
    auto *modesColumn = new QVBoxLayout(modes);
    modesColumn->setContentsMargins(0, 0, 0, 0);
    modesColumn->setSpacing(18);
    modesColumn->addWidget(new SectionHeading(
        QStringLiteral("Сменить контекст"), QStringLiteral("Перед каждым переключением создаётся безопасный снимок.")));
    modesColumn->addLayout(m_tileGrid);
    content->addWidget(modes);

    auto *lastRow = new QHBoxLayout;
    lastRow->setSpacing(16);
    lastRow->addWidget(m_session, 1);
    lastRow->addWidget(m_recent, 1);
    content->addLayout(lastRow);

    connect(&store.library, &LibraryState::stateChanged, this, &HomeView::refresh);
    connect(&store.connections, &StoreConnections::connectionsChanged, this, &HomeView::refresh);
    // The tiles name the keys that work, which the desktop's answer and entries change.
    if (m_context.globalKeys)
        connect(m_context.globalKeys, &GlobalKeys::availabilityChanged, this, &HomeView::refresh);
    if (m_context.shortcutRegistration)
        connect(m_context.shortcutRegistration, &ModeShortcutRegistration::registeredChanged, this, &HomeView::refresh);
    // The first fill comes last because it writes to the sections made above. No mode has been
    // shown yet, so nothing moves.
    refresh();
}

// Defined here because the header only declares ClockTimer, and unique_ptr needs the whole type to
// delete it.
HomeView::~HomeView() = default;

namespace {

// A switch re-lays the page in one motion on this spring: sections that grew or shrank push the
// others to their new places, and what they show changes as they go.
constexpr Movement modeChange { {}, 1, { 0.42, 0.86 } };

} // namespace

void HomeView::refresh()
{
    const StoreParts &store = m_context.store;
    const PersistedState &state = store.library.state();
    const WorkMode &active = store.library.activeMode();
    const QDateTime now = m_context.clock.now();
    const std::optional<BrowserConnection> selected = store.connections.selectedConnection();

    // False on the first fill, which has no earlier mode to move from, and when the same mode
    // merely changed its contents.
    const bool modeChanged = m_shownModeID && *m_shownModeID != active.id;
    // The picture has to be taken before the sections get their new content, or it would already
    // show the new mode. An empty snapshot marks a refresh without motion for the steps below.
    const Transition::Snapshot before
        = modeChanged ? Transition::Snapshot(widget(), sections()) : Transition::Snapshot();
    m_hero->showMode(active, selected, now);
    // The second argument is false only on the first fill, before m_shownModeID is set.
    m_banner->showBanner(HomeFigures::connectorBanner(selected), m_shownModeID.has_value());

    const QList<HomeFigures::Metric> figures
        = HomeFigures::metrics(active, state.inbox.size(), store.library.totalEstimatedMemory());
    for (qsizetype at = 0; at < figures.size(); ++at) {
        m_metrics[at]->setValue(figures[at].value);
        m_metrics[at]->setDetail(figures[at].detail);
    }

    // The advice is the store's, drawn from the same counters the analytics card shows: the
    // library is read once for both.
    const QuorvelLocalInsights insights = LocalInsightsService::analyze(state, now, &m_tabFigures);
    m_analytics->showInsights(insights);
    m_assistant->showAdvice(LocalRecommendationService::recommendations(state, insights));

    QList<QUuid> tileKeys;
    // Each tile's mode with the key that works in this session, none where there is none.
    QList<WorkMode> tileModes;
    for (const WorkMode &mode : state.modes) {
        if (mode.isArchived)
            continue;
        tileKeys.append(mode.id);
        tileModes.append(mode);
        // Only the copy made for the tile gets the working key; the mode in the store keeps its
        // own shortcut.
        tileModes.back().shortcut
            = SessionLimits::workingShortcut(mode, m_context.globalKeys, m_context.shortcutRegistration);
    }
    // The tiles share the row between them: on a wide window a few modes take the whole row rather
    // than narrow cells beside empty ones.
    const int columns = int(std::max<qsizetype>(1, tileKeys.size()));
    // Five modes that are not archived give a limit of 5; with none the limit is held at 1.
    if (m_tileGrid->maximumColumns() != columns)
        m_tileGrid->setMaximumColumns(columns);
    m_tiles.sync(tileKeys, [&](ModeChip *tile, qsizetype at) {
        // setMode() renews the accessible name and repaints even for an equal mode, so an
        // unchanged tile is skipped.
        if (!(tile->mode() == tileModes[at]))
            tile->setMode(tileModes[at]);
        // While the page moves, its pictures carry the tiles' change.
        tile->setActive(tileModes[at].id == active.id, before.isEmpty());
    });

    m_session->showTabs(active.tabs);
    m_recent->showEvents(state.history, now);

    // Stored after the comparison above has used the old id, so the next refresh compares with the
    // mode now on the page.
    m_shownModeID = active.id;
    // Runs last, since the motion leads from the old picture to sections that already hold their
    // new content.
    if (!before.isEmpty())
        Transition::relayout(before, sections(), modeChange);
}

void HomeView::refreshTimes()
{
    // One reading of the clock serves the hero and the rows, so their times agree.
    const QDateTime now = m_context.clock.now();
    m_hero->refreshTime(now);
    m_recent->refreshTimes(now);
}

void HomeView::showEvent(QShowEvent *event)
{
    FeaturePage::showEvent(event);
    // No timer is held while the page is hidden, so its times may be old: they are renewed at once
    // rather than a minute after the page appears.
    refreshTimes();
    scheduleTimeRefresh();
}

void HomeView::hideEvent(QHideEvent *event)
{
    // Lets go of the pending timer while the page is hidden; showEvent() arms a fresh one.
    m_minute.reset();
    FeaturePage::hideEvent(event);
}

void HomeView::scheduleTimeRefresh()
{
    // A one-shot that refreshes and then arms the next. The minutes count from the moment of
    // showing, not from the clock's full minutes: shown at 10:00:20, the page refreshes then and
    // again at about 10:01:20. Assigning m_minute replaces the previous timer, so one at most is
    // held.
    m_minute = m_context.clock.singleShot(timeRefreshInterval, [this] {
        refreshTimes();
        scheduleTimeRefresh();
    });
}

QList<QWidget *> HomeView::sections() const
{
    // The two grids are layouts, not widgets, so their sections are reached through the containers
    // they were installed in by the constructor.
    return { m_hero, m_banner, m_metricGrid->parentWidget(), m_analytics, m_assistant, m_tileGrid->parentWidget(),
        m_session, m_recent };
}

} // namespace Quorvel
