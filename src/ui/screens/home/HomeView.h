#pragma once

#include "core/runtime/LocalInsightsService.h"
#include "ui/screens/common/KeyedRows.h"
#include "ui/shell/FeaturePage.h"
#include "ui/shell/ScreenContext.h"

#include <QUuid>

#include <memory>
#include <optional>

namespace Quorvel {

class AdaptiveGridLayout;
class ClockTimer;
class HomeAnalyticsCard;
class HomeAssistantCard;
class HomeConnectorBanner;
class HomeHero;
class HomeRecentCard;
class HomeSessionCard;
class MetricCard;
class ModeChip;

// The home page: the active mode and where to pick up again, the browser connection when it
// limits what Quorvel can do, the figures of the current work, local analytics and advice, a tile
// per mode, and the current session beside the latest actions. It follows the store in place: a
// change touches only the texts and rows it changed.
class HomeView : public FeaturePage {
    Q_OBJECT

public:
    explicit HomeView(const ScreenContext &context, QWidget *parent = nullptr);
    ~HomeView() override;

    HomeHero *hero() const { return m_hero; }
    HomeConnectorBanner *banner() const { return m_banner; }
    const QList<MetricCard *> &metricCards() const { return m_metrics; }
    HomeAnalyticsCard *analytics() const { return m_analytics; }
    HomeAssistantCard *assistant() const { return m_assistant; }
    const QList<ModeChip *> &modeTiles() const { return m_tiles.widgets(); }
    HomeSessionCard *session() const { return m_session; }
    HomeRecentCard *recent() const { return m_recent; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();
    void refreshTimes();
    void scheduleTimeRefresh();
    // The page's sections, top to bottom.
    QList<QWidget *> sections() const;

    const ScreenContext m_context;
    HomeHero *m_hero;
    HomeConnectorBanner *m_banner;
    AdaptiveGridLayout *m_metricGrid;
    QList<MetricCard *> m_metrics;
    HomeAnalyticsCard *m_analytics;
    HomeAssistantCard *m_assistant;
    AdaptiveGridLayout *m_tileGrid;
    KeyedRows<QUuid, ModeChip, AdaptiveGridLayout> m_tiles;
    HomeSessionCard *m_session;
    HomeRecentCard *m_recent;
    // Reading every address of the library (for duplicates and stale tabs) is most of the
    // analysis: only modes whose tabs changed are read again.
    LocalInsightsService::TabFiguresMemo m_tabFigures;
    std::optional<QUuid> m_shownModeID;
    std::unique_ptr<ClockTimer> m_minute;
};

} // namespace Quorvel
