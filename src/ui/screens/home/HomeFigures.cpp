/*
 * Turns modes, connections and insights into the figures and Russian texts of the home page. The
 * functions keep no state and touch no widgets: they work from their arguments alone, so a caller
 * gets fresh values by calling again. Their results are plain values that can be compared.
 */
#include "ui/screens/home/HomeFigures.h"

#include "model/BoundedText.h"
#include "model/RussianText.h"

namespace Quorvel::HomeFigures {

std::optional<BrowserTab> returnTab(const WorkMode &mode)
{
    std::optional<BrowserTab> latest;
    for (const BrowserTab &tab : mode.tabs) {
        // The strict comparison keeps the earlier entry on a tie: with times 10:00, 12:00 and
        // 12:00 the second tab is returned.
        if (!latest || tab.lastActiveAt > latest->lastActiveAt)
            latest = tab;
    }
    return latest;
}

QList<Metric> metrics(const WorkMode &active, qsizetype inboxTabs, qint64 estimatedMemoryMB)
{
    qsizetype sleeping = 0;
    for (const BrowserTab &tab : active.tabs)
        sleeping += tab.isSleeping ? 1 : 0;
    // A tab counts as either sleeping or open, so 7 tabs with 2 asleep show as 5 and 2. The inbox
    // count comes from the caller and is not part of this sum.
    const qsizetype open = active.tabs.size() - sleeping;
    // QString::number, not a locale: figures are written without digit grouping. The name is quoted
    // in a narrow card's caption, cut where it would take more than a few lines.
    return {
        { QStringLiteral("Открытые вкладки"), QString::number(open),
            QStringLiteral("в режиме «") + boundedText(active.name, quotedNameLimit) + QStringLiteral("»") },
        { QStringLiteral("Спящие"), QString::number(sleeping), QStringLiteral("готовы к восстановлению") },
        { QStringLiteral("Временные"), QString::number(inboxTabs), QStringLiteral("ожидают разбора") },
        { QStringLiteral("Оценка памяти"),
            QStringLiteral("~") + QString::number(estimatedMemoryMB) + QStringLiteral(" МБ"),
            QStringLiteral("приблизительно, по данным браузера") },
    };
}

QString connectorBannerTitle()
{
    return QStringLiteral("Браузер работает в ограниченном режиме");
}

std::optional<ConnectorBanner> connectorBanner(const std::optional<BrowserConnection> &selected)
{
    if (!selected || selected->extensionConnected)
        return std::nullopt;
    ConnectorBanner banner;
    banner.kind = selected->kind;
    // A browser that is not installed is handled first, so a missing Safari gets the "не найден"
    // text rather than its own. Only an installed browser other than Safari reaches the last
    // branch and gets a connect title.
    if (!selected->isInstalled) {
        banner.detail = displayName(selected->kind)
            + QStringLiteral(" не найден. Локальные настройки Quorvel остаются доступны.");
    } else if (selected->kind == BrowserKind::safari) {
        banner.detail = QStringLiteral(
            "Доступны панель, сохранение и безопасное переключение окон через рабочий стол Linux. Safari не "
            "предоставляет API выгрузки вкладок.");
    } else {
        banner.detail = QStringLiteral(
            "Локальная библиотека доступна, но переключение и реальное усыпление ждут подключения расширения.");
        banner.connectTitle = QStringLiteral("Подключить ") + displayName(selected->kind) + QStringLiteral("…");
    }
    return banner;
}

QList<InsightValue> insightValues(const QuorvelLocalInsights &insights)
{
    // HomeAnalyticsCard places these by position, and its first caption is the one that can be
    // shortened, so the entry with the mode name must stay first. 90 minutes in the mode "Работа"
    // give "90 мин" and "сегодня · Работа"; without a top mode the caption is just "сегодня".
    return {
        { QString::number(insights.focusedMinutesToday) + QStringLiteral(" мин"),
            insights.topModeNameToday
                ? QStringLiteral("сегодня · ") + boundedText(*insights.topModeNameToday, quotedNameLimit)
                : QStringLiteral("сегодня") },
        { QString::number(insights.switchesLastWeek), QStringLiteral("переключений за неделю") },
        { QString::number(insights.duplicateTabs), QStringLiteral("дубликатов") },
        { QString::number(insights.staleTabs), QStringLiteral("забытых 30+ дней") },
    };
}

QString modeTileDetail(const WorkMode &mode)
{
    if (mode.shortcut.isEmpty())
        return RussianText::tabs(mode.tabs.size());
    return RussianText::tabs(mode.tabs.size()) + QStringLiteral(" · ") + mode.shortcut;
}

} // namespace Quorvel::HomeFigures
