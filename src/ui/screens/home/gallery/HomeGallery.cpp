// quorvel_home_gallery <output folder>: writes home-<state>-[min-]<light|dark>-<density>.png and
// inbox-<state>-[min-]<light|dark>-<density>.png, the two screens inside the main window at its
// first and its smallest size, rendered offscreen over a throw-away home folder and libraries with
// long Russian names; and home-switch-moving-<light|dark>-<density>.png, the home page caught half-way
// through a change of the active mode.

#include "core/connections/StoreConnections.h"
#include "core/edits/InboxEdits.h"
#include "core/switching/ModeSwitcher.h"
#include "platform/XdgPaths.h"
#include "storage/EmptyStateFactory.h"
#include "storage/JSONStateRepository.h"
#include "ui/gallery/GalleryKit.h"
#include "ui/gallery/GalleryWindow.h"
#include "ui/screens/home/HomeView.h"
#include "ui/screens/home/ModeChip.h"
#include "ui/screens/inbox/InboxView.h"
#include "ui/shell/MainShellView.h"
#include "ui/shell/MainWindow.h"

#include <QDialog>
#include <QDir>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <mutex>

using namespace Quorvel;

namespace {

// The id is random, so tabs with the same title and domain still count as separate tabs.
BrowserTab tab(const QString &title, const QString &domain, const QDateTime &lastActive)
{
    BrowserTab made;
    made.id = QUuid::createUuid();
    made.title = title;
    made.domain = domain;
    made.url = QStringLiteral("https://") + domain + QStringLiteral("/");
    made.lastActiveAt = lastActive;
    return made;
}

// Callers give the time relative to the scene's fixed now, so the "how long ago" texts come out
// the same on each run.
HistoryEvent event(HistoryEventKind kind, const QString &title, const QString &detail, const QDateTime &at)
{
    HistoryEvent made;
    made.id = QUuid::createUuid();
    made.kind = kind;
    made.title = title;
    made.detail = detail;
    made.createdAt = at;
    return made;
}

// Six modes with long Russian names, one archived; the first active with nine tabs (two asleep,
// two of them the same page), six history events, and an inbox of five tabs, two postponed.
PersistedState library(const QDateTime &now, bool emptySession)
{
    // Fields not set below keep what the factory gave them. Its modes are cleared because the loop
    // takes an empty list as the sign that it is building the first mode.
    PersistedState state = EmptyStateFactory::make();
    state.modes.clear();
    const struct {
        const char16_t *name;
        const char16_t *symbol;
        const char16_t *goal;
        bool archived;
    } modes[] = {
        { u"Исследование конкурентов и подготовка квартального отчёта", u"magnifyingglass",
            u"Собрать сравнение тарифов и тезисы для презентации совету директоров", false },
        { u"Разработка", u"chevron.left.forwardslash.chevron.right", u"Закрыть задачи спринта", false },
        { u"Чтение & заметки", u"book", u"Разобрать отложенные статьи", false },
        { u"Личные дела", u"person.crop.circle", u"", false },
        { u"Архив проектов", u"archivebox", u"", true },
        { u"Дизайн-система и документация интерфейса", u"paintbrush.pointed", u"", false },
    };
    const QStringList domains { QStringLiteral("docs.google.com"), QStringLiteral("github.com"),
        QStringLiteral("figma.com"), QStringLiteral("notion.so"), QStringLiteral("youtube.com") };
    int shortcut = 1;
    for (const auto &spec : modes) {
        WorkMode mode;
        mode.id = QUuid::createUuid();
        mode.name = QString::fromUtf16(spec.name);
        mode.symbol = QString::fromUtf16(spec.symbol);
        mode.sessionGoal = QString::fromUtf16(spec.goal);
        mode.isArchived = spec.archived;
        // An archived mode uses up no number: the first four modes get Ctrl+1 to Ctrl+4, the
        // archived one a dash, and the mode after it Ctrl+5.
        mode.shortcut = spec.archived ? QStringLiteral("—") : QStringLiteral("Ctrl+%1").arg(shortcut++);
        mode.updatedAt = now;
        // The first mode gets nine tabs, or none for an empty session. The later ones get 3 plus
        // the number of modes already added: 4, 5, 6, 7 and 8.
        const int tabs = state.modes.isEmpty() ? (emptySession ? 0 : 9) : 3 + int(state.modes.size());
        for (int index = 0; index < tabs; ++index) {
            // Each tab was last active ten minutes before the one in front of it: the first 10
            // minutes before now, the ninth 90. The domains start again from the first after five
            // tabs.
            BrowserTab each = tab(index == 0
                    ? QStringLiteral("Сравнительная таблица тарифов конкурентов за третий квартал 2025 года")
                    : QStringLiteral("Материал %1 — заметки и ссылки").arg(index + 1),
                domains[index % domains.size()], now.addSecs(-600 * (index + 1)));
            // The first two tabs are core, the fourth is a reference and the others belong to the
            // session, so a long mode mixes three roles.
            each.role = index < 2 ? TabRole::core : index == 3 ? TabRole::reference : TabRole::session;
            each.isSleeping = index == 2 || index == 5;
            // Rises from 180 for the first tab to 476 for the ninth, so that no two tabs of a mode
            // weigh the same.
            each.estimatedMemoryMB = 180 + 37 * index;
            mode.tabs.append(each);
        }
        // The bound keeps index 6 valid: modes with 7, 8 or 9 tabs pass, while shorter ones and an
        // empty session do not.
        if (tabs > 6)
            mode.tabs[6].url = mode.tabs[1].url;
        state.modes.append(mode);
    }
    // The front mode is the one that got nine tabs or none, so emptySession decides what the
    // session card shows.
    state.activeModeID = state.modes.front().id;
    state.selectedBrowser = BrowserKind::firefox;
    // An empty session also leaves the history and the inbox as the factory made them; the empty
    // inbox scene relies on this same flag.
    if (!emptySession) {
        // One event more than the home card shows, newest first because the card takes them from
        // the front. The ages run from 4 minutes to 11 days to bring out different wordings of the
        // relative time.
        state.history = {
            event(HistoryEventKind::switchMode, QStringLiteral("Переключение режима"),
                QStringLiteral("Разработка → Исследование конкурентов и подготовка квартального отчёта"),
                now.addSecs(-240)),
            event(HistoryEventKind::snapshot, QStringLiteral("Снимок сохранён"), QStringLiteral("9 вкладок"),
                now.addSecs(-3 * 3600)),
            event(HistoryEventKind::closedTabs, QStringLiteral("Временная вкладка закрыта"),
                QStringLiteral("Обзор рынка облачных сервисов"), now.addSecs(-26 * 3600)),
            event(HistoryEventKind::modeChanged, QStringLiteral("Режим «Разработка» сохранён"), QString(),
                now.addDays(-3)),
            event(HistoryEventKind::restored, QStringLiteral("Снимок восстановлен"), QStringLiteral("Чтение & заметки"),
                now.addDays(-11)),
        };
        const QStringList titles { QStringLiteral("Как устроены нативные сообщения браузера — подробное руководство"),
            QStringLiteral("Отчёт о продажах"), QStringLiteral("Рецепт пирога"), QStringLiteral("Курс по статистике"),
            QStringLiteral("Билеты на концерт") };
        for (int index = 0; index < titles.size(); ++index) {
            // Ages go by whole days: the first tab was active just now, the fifth four days ago.
            // The shift by two starts the inbox on another domain than the modes.
            BrowserTab each = tab(titles[index], domains[(index + 2) % domains.size()], now.addDays(-index));
            each.role = TabRole::temporary;
            // The last two tabs wait, one for 20 hours and one for 70, which leaves three that are
            // not postponed.
            if (index >= 3)
                each.postponedUntil = now.addSecs(3600 * (index == 3 ? 20 : 70));
            state.inbox.append(each);
        }
    }
    return state;
}

// One screen in one state. The area and state go into the picture's file name, the destination
// picks the page, and the flags shape the library and the browser answer before the window is
// shown.
struct Scene {
    QString area;
    QString state;
    AppDestination destination;
    bool emptySession = false;
    // Applied through the store's own inbox edits once the library is loaded, not written into the
    // saved state.
    bool allPostponed = false;
    // When true the scene reports an installed Firefox; when false it reports no browser at all.
    bool banner = true;
    // Run after the page is shown; returns a dialog to draw over the window, if any.
    std::function<QDialog *(MainWindow &)> prepare;
};

// Switches to the first other mode the home page offers, writing the page half-way through its
// change, then back.
void renderModeChange(GalleryKit::Saver &saver, MainWindow &window, AppStore &store)
{
    using namespace std::chrono_literals;
    // Kept so that the same mode can be made active again at the end.
    const QUuid left = store.activeMode().id;
    // The cast gives null when another page is current. The list of tiles is then empty, and the
    // search below ends in a reported failure instead of a null access.
    auto *home = qobject_cast<HomeView *>(window.shell()->currentPage());
    const QList<ModeChip *> tiles = home ? home->modeTiles() : QList<ModeChip *>();
    // The page makes no tiles for archived modes, so such a mode cannot be picked. With the
    // library above this finds the second mode.
    const auto other
        = std::find_if(tiles.begin(), tiles.end(), [&](ModeChip *tile) { return tile->mode().id != left; });
    if (other == tiles.end()) {
        std::fprintf(stderr, "no other mode to switch to on the home page\n");
        saver.addFailure();
        return;
    }
    ModeChip *tile = *other;
    // Copied before the click, because the page updates its tiles in the course of the switch.
    const QUuid target = tile->mode().id;
    // Makes a condition for waitUntil(). The inner lambda copies the id, as it outlives the call
    // that made it; the store is held by reference and has to outlive both.
    const auto active
        = [&store](const QUuid &mode) { return [&store, mode] { return store.activeMode().id == mode; }; };
    // 210 ms is half of the 0.42 s response of the page's spring.
    saver.grabHalfway(&window, QStringLiteral("home-switch-moving"), 210ms, [&] {
        tile->click();
        // A switch that does not come through is counted as a failure, but the run goes on, so the
        // remaining looks are still tried.
        if (!GalleryKit::waitUntil(active(target))) {
            std::fprintf(stderr, "the switch did not happen (is chromium installed?)\n");
            saver.addFailure();
        }
    });
    // Brings the first mode back, so the next look pictures the same change from the same starting
    // point.
    GalleryKit::runToEnd([&] {
        store.switcher().switchTo(left);
        GalleryKit::waitUntil(active(left));
    });
}

// The page re-laid on its spring (response 0.42 s) as the active mode changes, caught half-way, in
// every look at the window's first size; the mode before is made active again after each. The
// switch opens its tabs through Chromium's launcher, which starts nothing here.
void renderModeChanges(GalleryKit::Saver &saver)
{
    using namespace std::chrono_literals;
    // A fixed moment, so the relative times in the pictures do not depend on the day of the run.
    const QDateTime now(QDate(2025, 3, 12), QTime(9, 30), Qt::UTC);
    PersistedState state = library(now, false);
    // The library selects Firefox, but the only browser offered below is Chromium, so the
    // selection is changed to match.
    state.selectedBrowser = BrowserKind::chromium;
    QDir(XdgPaths::applicationDataDirectory()).removeRecursively();
    QDir().mkpath(XdgPaths::applicationDataDirectory());
    JSONStateRepository::create().save(state);
    // Declared before the gallery, which is given its address: locals are destroyed in reverse
    // order, so the launcher outlives it.
    GalleryKit::NoLauncher launcher;
    GalleryKit::GalleryWindow gallery(
        [](BrowserKind) {
            BrowserConnection chromium;
            chromium.kind = BrowserKind::chromium;
            chromium.isInstalled = true;
            chromium.isSelected = true;
            return QList<BrowserConnection> { chromium };
        },
        now, &launcher);
    MainWindow &window = gallery.showOnboarded(GalleryKit::mainWindowSizes().front().size);
    AppStore &store = gallery.store();
    // Waits for the browser answer first, since a late one would refresh the home page in the
    // middle of the motion.
    GalleryKit::waitUntil([&store] { return !store.browserConnections().isRefreshing(); });
    window.shell()->select(AppDestination::home);
    for (const GalleryKit::Look &look : GalleryKit::looks()) {
        look.applyTo(gallery.preferences());
        saver.setSuffix(look.suffix);
        // Gives the window time to take on the new look before the motion is caught.
        GalleryKit::wait(120);
        renderModeChange(saver, window, store);
    }
}

// Gives each scene its own saved library and window, and pictures it at each window size in each
// look. The mode changes follow at the end. One saver serves them all, so the exit code it returns
// also covers failures noted along the way.
int render(const QString &output)
{
    const QList<Scene> scenes {
        { QStringLiteral("home"), QStringLiteral("banner"), AppDestination::home, false, false, true, {} },
        { QStringLiteral("home"), QStringLiteral("connected"), AppDestination::home, false, false, false, {} },
        { QStringLiteral("home"), QStringLiteral("empty-session"), AppDestination::home, true, false, false, {} },
        { QStringLiteral("inbox"), QStringLiteral("tabs"), AppDestination::inbox, false, false, true, {} },
        { QStringLiteral("inbox"), QStringLiteral("all-postponed"), AppDestination::inbox, false, true, true, {} },
        { QStringLiteral("inbox"), QStringLiteral("empty"), AppDestination::inbox, true, false, true, {} },
        { QStringLiteral("inbox"), QStringLiteral("sheet"), AppDestination::inbox, false, false, true,
            [](MainWindow &window) -> QDialog * {
                // With another page current or no tab visible there is nothing to open a sheet
                // for; the null result makes the scene render without a dialog.
                auto *inbox = qobject_cast<InboxView *>(window.shell()->currentPage());
                if (!inbox || inbox->visibleTabIDs().isEmpty())
                    return nullptr;
                return inbox->openDateSheet(inbox->visibleTabIDs().front());
            } },
    };

    GalleryKit::Saver saver(output, {});
    for (const Scene &scene : scenes) {
        // Empties the data folder so that nothing of the scene before remains. It is deleted
        // whole, which is acceptable only over the throw-away home folder. The new library is
        // saved before the window exists, ready for the store to load.
        QDir(XdgPaths::applicationDataDirectory()).removeRecursively();
        QDir().mkpath(XdgPaths::applicationDataDirectory());
        const QDateTime now(QDate(2025, 3, 12), QTime(9, 30), Qt::UTC);
        JSONStateRepository::create().save(library(now, scene.emptySession));

        GalleryKit::GalleryWindow gallery(
            [banner = scene.banner](BrowserKind selected) {
                QList<BrowserConnection> found;
                if (!banner)
                    return found;
                BrowserConnection firefox;
                firefox.kind = BrowserKind::firefox;
                firefox.isInstalled = true;
                // Marked as selected only when Firefox is the browser asked for, which is the one
                // the library selects.
                firefox.isSelected = selected == BrowserKind::firefox;
                found.append(firefox);
                return found;
            },
            now);
        gallery.preferences().setValue(PreferenceKeys::onboardingVersion, qint64(2));
        AppStore &store = gallery.store();
        store.bootstrap();
        // Browser connections are refreshed in the background, and the pages depend on the answer,
        // so nothing is shown until it has come.
        while (store.browserConnections().isRefreshing())
            GalleryKit::wait(20);
        if (scene.allPostponed) {
            QSet<QUuid> waiting;
            // The ids are gathered first, so the inbox is not being walked while postponeAll()
            // changes it.
            for (const BrowserTab &each : store.state().inbox)
                waiting.insert(each.id);
            // Five hours after the scene's 9:30 is 14:30 the same day, still ahead of now, so the
            // whole inbox counts as waiting.
            store.inboxEdits().postponeAll(waiting, now.addSecs(5 * 3600));
            // The edit leaves a toast behind, which would otherwise appear in the pictures.
            store.dismissToast(store.toast());
        }
        MainWindow &window = gallery.window();
        window.show();
        window.shell()->select(scene.destination);
        GalleryKit::wait(400);
        // Called once the chosen page is current, because the sheet's callback looks for it there.
        // The dialog then stays open through all sizes and looks.
        QDialog *dialog = scene.prepare ? scene.prepare(window) : nullptr;

        for (const GalleryKit::WindowSize &size : GalleryKit::mainWindowSizes()) {
            window.resize(size.size);
            for (const GalleryKit::Look &look : GalleryKit::looks()) {
                look.applyTo(gallery.preferences());
                saver.setSuffix(size.tag + look.suffix);
                GalleryKit::wait(dialog ? 350 : 120);
                // Null for a page that does not scroll, in which case only the top is pictured.
                auto *page = qobject_cast<QScrollArea *>(window.shell()->currentPage());
                // The top of the page, and its middle and end when the page scrolls.
                for (const int part : { 0, 1, 2 }) {
                    // The top is pictured in any case. A page that fits its window has a scroll
                    // maximum of 0 and needs no more, and a dialog is pictured once, over the top
                    // of the page.
                    if (part > 0 && (!page || page->verticalScrollBar()->maximum() == 0 || dialog))
                        break;
                    // Multiplying before dividing brings the last part exactly to the end: a
                    // maximum of 901 gives 0, 450 and 901.
                    if (page)
                        page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum() * part / 2);
                    GalleryKit::wait(60);
                    QImage image = GalleryKit::still(&window);
                    // The dialog is a window of its own, so the main window's picture does not
                    // contain it. It is drawn on top at its offset on the screen: a window at 100,
                    // 100 and a dialog at 340, 220 put it at 240, 120.
                    if (dialog) {
                        QPainter painter(&image);
                        const QPoint at = dialog->mapToGlobal(QPoint(0, 0)) - window.mapToGlobal(QPoint(0, 0));
                        painter.drawPixmap(at, dialog->grab());
                    }
                    const QString end = part == 0 ? QString()
                        : part == 1               ? QStringLiteral("-middle")
                                                  : QStringLiteral("-end");
                    saver.save(image, scene.area + QLatin1Char('-') + scene.state + end);
                }
                if (page)
                    page->verticalScrollBar()->setValue(0);
            }
        }
        // Closes the sheet without accepting a date, before the scene's window goes away at the
        // end of this pass.
        if (dialog)
            dialog->reject();
    }
    renderModeChanges(saver);
    return saver.exitCode();
}

} // namespace

int main(int argc, char **argv)
{
    return GalleryKit::run(argc, argv, render);
}
