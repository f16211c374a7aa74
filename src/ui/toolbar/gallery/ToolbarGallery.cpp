// quorvel_toolbar_gallery <output folder>: writes toolbar-<state>-<light|dark>-comfortable.png for
// the toolbar with 3, 4, 5 and 7 modes, searching, its overflow menu, switching and collapsed, each
// at the scales 0.85, 1.0 and 1.15 (in the state's name), rendered offscreen over a throw-away home
// folder and a library with long Russian names; at the scale 1.0 also its movements caught half-way
// (toolbar-<movement>-moving-…) and a pressed mode button.

#include "core/AppStore.h"
#include "core/switching/ModeSwitcher.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "platform/ProcessLauncher.h"
#include "platform/SystemAppearance.h"
#include "storage/EmptyStateFactory.h"
#include "storage/EncryptedICloudSyncService.h"
#include "storage/JSONStateRepository.h"
#include "storage/StateRepository.h"
#include "ui/design/HeldClock.h"
#include "ui/design/Theme.h"
#include "ui/gallery/GalleryKit.h"
#include "ui/gallery/GalleryWindow.h"
#include "ui/toolbar/FloatingToolbarRootView.h"
#include "ui/toolbar/FloatingToolbarView.h"
#include "ui/toolbar/ToolbarButtons.h"
#include "ui/toolbar/ToolbarGeometry.h"
#include "ui/toolbar/ToolbarSearchField.h"
#include "ui/toolbar/ToolbarSearchNotices.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace Quorvel;

namespace {

// Paired by index with modeSymbols, so the two lists have to stay equally long, with at least the
// seven entries that the largest library uses. The ampersand in the third name matters because Qt
// menus and buttons take a single one as a shortcut mark.
const QStringList modeNames { QStringLiteral("Исследование конкурентов и подготовка квартального отчёта"),
    QStringLiteral("Разработка"), QStringLiteral("Чтение & заметки"), QStringLiteral("Личные дела"),
    QStringLiteral("Встречи"), QStringLiteral("Дизайн-ревью"), QStringLiteral("Финансы") };
const QStringList modeSymbols { QStringLiteral("magnifyingglass"), QStringLiteral("terminal"), QStringLiteral("book"),
    QStringLiteral("person.crop.circle"), QStringLiteral("calendar"), QStringLiteral("paintbrush.pointed"),
    QStringLiteral("creditcard") };

// The count has to be between 1 and 7: the names and symbols end there, and the active mode is
// picked by index from a list that must not be empty.
PersistedState library(int count)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    PersistedState state = EmptyStateFactory::make();
    state.modes.clear();
    for (int index = 0; index < count; ++index) {
        WorkMode mode;
        mode.id = QUuid::createUuid();
        mode.name = modeNames[index];
        mode.symbol = modeSymbols[index];
        mode.updatedAt = now;
        for (int tab = 0; tab < 3; ++tab) {
            BrowserTab each;
            each.id = QUuid::createUuid();
            each.title = QStringLiteral("Документ %1").arg(tab + 1);
            // Tabs 0 and 2 get docs.google.com and tab 1 github.com. The search for "doc" in
            // renderStates therefore matches each mode by domain; the Cyrillic titles do not
            // contain those Latin letters.
            each.domain = tab % 2 ? QStringLiteral("github.com") : QStringLiteral("docs.google.com");
            each.url = QStringLiteral("https://") + each.domain + QStringLiteral("/") + QString::number(tab);
            each.lastActiveAt = now;
            mode.tabs.append(each);
        }
        state.modes.append(mode);
    }
    // The second mode is active, so it is among the first four anyway, and with seven modes none
    // of them gives up its place.
    state.activeModeID = state.modes[count > 1 ? 1 : 0].id;
    state.selectedBrowser = BrowserKind::chromium;
    return state;
}

// Runs the event loop for the given time, then a few more rounds for events that were posted while
// handling earlier ones. Even with 0 the loop runs until the timer fires, so events already
// waiting get their turn.
void settle(int milliseconds = 0)
{
    QEventLoop wait;
    QTimer::singleShot(milliseconds, &wait, &QEventLoop::quit);
    wait.exec();
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
}

using GalleryKit::NoLauncher;

// Reports all kinds of browser as installed, so the pictures do not depend on what the machine
// has.
QList<BrowserConnection> everyBrowser(BrowserKind selected)
{
    QList<BrowserConnection> found;
    for (const BrowserKind kind : allCases<BrowserKind>()) {
        BrowserConnection connection;
        connection.kind = kind;
        connection.isSelected = kind == selected;
        connection.isInstalled = true;
        found.append(connection);
    }
    return found;
}

// The bar over a plain backdrop, as it sits over a page: as it is now, under a held clock, or at rest.
QImage onBackdrop(QWidget &content, const QuorvelPalette &palette, bool atRest = true)
{
    const QImage bar = atRest ? GalleryKit::still(&content) : content.grab().toImage();
    // The margin is 20 on each side at a device pixel ratio of 1. The canvas is filled before the
    // bar is drawn, so the backdrop shows through the bar's transparent corners.
    QImage canvas(bar.size() + QSize(40, 40), QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(bar.devicePixelRatio());
    canvas.fill(palette.backgroundSecondary);
    QPainter painter(&canvas);
    painter.drawImage(QPointF(20, 20), bar);
    return canvas;
}

// The bar's movements half-way: the search form coming on its spring (response 0.3 s), a mode
// button's hover tile easing in (0.14 s), the progress ring growing in as a switch begins and the
// palette button growing back as it ends (0.18 s each); and a pressed mode button, which only dims.
void renderMovements(
    GalleryKit::Saver &saver, FloatingToolbarRootView &root, const QuorvelPalette &palette, AppStore &store)
{
    using namespace std::chrono_literals;
    // Needs at least three modes with the second one active, as renderStates provides with its
    // library of five, and leaves the second one active again. The movements follow one another on
    // the same toolbar, so each is run to its end before the next is pictured.
    FloatingToolbarView &toolbar = *root.toolbar();
    // Passing false grabs the frame as it stands; a picture at rest would not show the movement
    // half-way.
    const auto picture = [&] { return onBackdrop(root, palette, false); };
    saver.saveHalfway(picture, QStringLiteral("searching-moving"), 150ms, [&] { toolbar.beginSearch(); });
    GalleryKit::runToEnd([&] { toolbar.endSearch(); });

    // The third mode is not the active one, so the hover and pressed looks are not mixed with the
    // active look.
    ToolbarModeButton *button = toolbar.modeButtons()[2];
    saver.saveHalfway(picture, QStringLiteral("hover-moving"), 70ms, [&] {
        // Offscreen there is no pointer to enter the button, so the event is sent by hand, and the
        // matching leave event follows below.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(button, &enter);
    });
    GalleryKit::pressDown(button);
    saver.save(onBackdrop(root, palette), QStringLiteral("pressed"));
    // In Qt a release outside a button is no click, so the press does not start a switch ahead of
    // the one pictured below.
    GalleryKit::letGoOutside(button);
    GalleryKit::runToEnd([&] {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(button, &leave);
    });

    // The switch runs on real timers while the held clock keeps each turn where it is pictured.
    GalleryKit::TransitionsOn transitions;
    HeldClock held;
    bool began = false;
    bool ended = false;
    // After a step of zero, 90 ms is half of the 0.18 s movement. The final second goes well past
    // its end, so the next movement begins from rest.
    const auto halfway = [&](const QString &state) {
        held.advance(0ms);
        held.advance(90ms);
        saver.save(picture(), state);
        held.advance(1000ms);
    };
    // The lambda runs inside the signal's emission, so the picture is taken before the switcher
    // goes on. The two flags allow one picture for the start and one for the end, and an end
    // counts only after a start has been seen.
    const QMetaObject::Connection turns = QObject::connect(&store.switcher(), &ModeSwitcher::switchingChanged, [&] {
        if (store.switcher().isSwitching() && !began) {
            began = true;
            halfway(QStringLiteral("progress-moving"));
        } else if (!store.switcher().isSwitching() && began && !ended) {
            ended = true;
            halfway(QStringLiteral("palette-moving"));
        }
    });
    store.switcher().switchTo(store.state().modes[2].id);
    // A switch that never ends is recorded as a failure in the saver, whose exit code renderStates
    // returns.
    if (!GalleryKit::waitUntil([&] { return ended; })) {
        std::fprintf(stderr, "the switch did not end\n");
        saver.addFailure();
    }
    // The lambda holds references to locals, and the switcher outlives this function, so the
    // connection has to go before the return.
    QObject::disconnect(turns);
    // Going back to the second mode gives the dark pass the same starting point as the light one.
    store.switcher().switchTo(store.state().modes[1].id);
    GalleryKit::waitUntil([&] { return !store.switcher().isSwitching(); });
    // Lets the movements of the return switch finish while the held clock is still in place.
    held.advance(1000ms);
}

int renderStates(const QString &output)
{
    QDir().mkpath(output);
    GalleryKit::Saver saver(output, QStringLiteral("toolbar"));
    for (const int modes : { 3, 4, 5, 7 }) {
        // The library is saved before the store is bootstrapped below, so that the store finds it.
        // Each mode count gets its own window and store, while look and scale change through the
        // preferences of that window.
        JSONStateRepository::create().save(library(modes));
        // Declared before the gallery window, which receives its address; locals are destroyed in
        // reverse order, so the launcher outlives the window.
        NoLauncher launcher;
        GalleryKit::GalleryWindow gallery(everyBrowser, ManualClock().now(), &launcher);
        Preferences &preferences = gallery.preferences();
        preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
        Theme &theme = gallery.theme();
        ManualClock &clock = gallery.clock();
        AppStore *store = &gallery.store();
        store->bootstrap();
        settle(100);
        ToolbarSearchNotices notices;
        for (const bool dark : { false, true }) {
            preferences.setValue(
                PreferenceKeys::appearanceMode, dark ? QStringLiteral("Dark") : QStringLiteral("Light"));
            saver.setSuffix((dark ? QStringLiteral("dark") : QStringLiteral("light")) + QStringLiteral("-comfortable"));
            for (const double scale : { 0.85, 1.0, 1.15 }) {
                // Written before the root view is built. The same scale goes into toolbarSize
                // below, and the two have to agree or the view's size would not fit its contents.
                preferences.setValue(PreferenceKeys::toolbarScale, scale);
                // Padding to three digits turns 0.85 into "-scale085" and 1.15 into "-scale115".
                // Rounding matters: 1.15 * 100 falls just below 115 in binary and would be cut to
                // 114.
                const QString scaleName = QStringLiteral("-scale%1").arg(qRound(scale * 100), 3, 10, QLatin1Char('0'));
                const QSizeF size = ToolbarGeometry::toolbarSize(false, modes, scale);
                // A new root view for each scale and look, so an open search or a hover cannot
                // carry over from one picture to the next.
                FloatingToolbarRootView root(ToolbarViewContext { *store, preferences, clock, notices, {} });
                theme.attach(&root);
                // Set before the view is shown, as Qt requires for a translucent window; the area
                // around the bar's shape then stays transparent for onBackdrop.
                root.setAttribute(Qt::WA_TranslucentBackground);
                root.resize(size.toSize());
                root.show();
                settle();
                const QuorvelPalette &palette = theme.palette();
                saver.save(onBackdrop(root, palette), QStringLiteral("%1modes").arg(modes) + scaleName);
                if (modes == 5) {
                    root.toolbar()->beginSearch();
                    root.toolbar()->searchField()->lineEdit()->setText(QStringLiteral("doc"));
                    // A ManualClock moves only when told to, so work that waits on it for up to 50
                    // ms can run now, and settle then handles the resulting events.
                    clock.advance(std::chrono::milliseconds(50));
                    settle();
                    saver.save(onBackdrop(root, palette), QStringLiteral("searching") + scaleName);
                    // The search closes first, so that the next picture shows the mode buttons and
                    // not the search form.
                    root.toolbar()->endSearch();
                    settle();
                    // While the browser switches: the modes are disabled and a progress ring shows.
                    bool captured = false;
                    QMetaObject::Connection during
                        = QObject::connect(&store->switcher(), &ModeSwitcher::switchingChanged, [&] {
                              // The signal also comes when the switch ends, so the state is
                              // checked and the first hit is remembered. The picture is taken here
                              // because the switch may be over by the time settle returns.
                              if (store->switcher().isSwitching() && !captured) {
                                  captured = true;
                                  saver.save(onBackdrop(root, palette), QStringLiteral("switching") + scaleName);
                              }
                          });
                    store->switcher().switchTo(store->state().modes[2].id);
                    settle(50);
                    // Has to happen within this pass: the lambda refers to the root view and the
                    // flag, which the store's switcher outlives.
                    QObject::disconnect(during);
                    // Makes the second mode active again, so the next scale starts alike. The 400
                    // ms give this switch time to end before renderMovements starts one of its
                    // own.
                    store->switcher().switchTo(store->state().modes[1].id);
                    settle(400);
                    if (scale == 1.0)
                        renderMovements(saver, root, palette, *store);
                }
                if (modes == 7) {
                    root.toolbar()->overflowButton()->click();
                    settle();
                    QMenu *menu = root.toolbar()->overflowMenu();
                    // The menu is a window of its own and is missing from a grab of the root view,
                    // so the bar and the menu are grabbed separately and joined on one canvas.
                    const QImage bar = onBackdrop(root, palette);
                    const QImage items = menu->grab().toImage();
                    QImage canvas(
                        QSize(bar.width(), bar.height() + items.height() + 8), QImage::Format_ARGB32_Premultiplied);
                    canvas.fill(palette.backgroundSecondary);
                    QPainter painter(&canvas);
                    painter.drawImage(0, 0, bar);
                    // The 20 is the margin added by onBackdrop, so the menu lines up with its
                    // button's left edge. The minimum below moves it left when it would stick out
                    // of the canvas on the right.
                    const int x = 20 + root.toolbar()->overflowButton()->mapTo(&root, QPoint()).x();
                    painter.drawImage(std::min(x, canvas.width() - items.width()), bar.height(), items);
                    // The painter has to let go of the canvas before the image is handed on.
                    painter.end();
                    saver.save(canvas, QStringLiteral("overflow") + scaleName);
                    menu->hide();
                }
                if (modes == 3) {
                    // The preference changes while the view is live, and the view is resized to
                    // the compact size to match. It is reset afterwards, or the view for the next
                    // scale would start compact at the full size.
                    preferences.setValue(PreferenceKeys::toolbarCompact, true);
                    root.resize(ToolbarGeometry::toolbarSize(true, modes, scale).toSize());
                    settle();
                    saver.save(onBackdrop(root, palette), QStringLiteral("compact") + scaleName);
                    preferences.setValue(PreferenceKeys::toolbarCompact, false);
                }
            }
        }
    }
    return saver.exitCode();
}

} // namespace

int main(int argc, char **argv)
{
    return GalleryKit::run(argc, argv, renderStates);
}
