// The toolbar as a user meets it: a real X server with openbox, a stand-in browser window (xmessage
// given a browser's class and process id), the pointer and keyboard driven by xdotool, the store
// connected to a scripted extension.

#include "ConnectedStore.h"
#include "X11Session.h"
#include "XvfbSession.h"

#include "core/switching/ModeSwitcher.h"
#include "platform/SystemAppearance.h"
#include "platform/X11WindowSystem.h"
#include "ui/design/Theme.h"
#include "ui/design/assets/FontRegistration.h"
#include "ui/toolbar/FloatingToolbarController.h"
#include "ui/toolbar/FloatingToolbarRootView.h"
#include "ui/toolbar/FloatingToolbarView.h"
#include "ui/toolbar/QuorvelToolbarPanel.h"
#include "ui/toolbar/ToolbarButtons.h"
#include "ui/toolbar/ToolbarSearchField.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// How long a loaded machine may take to show what a step asked for.
constexpr int patience = 30000;

std::optional<QString> tool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

bool xdotool(const QStringList &arguments)
{
    return tool(QStringLiteral("xdotool"), arguments).has_value();
}

// An xmessage window whose frame (client area and openbox's decoration) is exactly frame.
class StandInBrowser {
public:
    explicit StandInBrowser(const QRect &frame)
    {
        m_process.start(QStringLiteral("xmessage"),
            { QStringLiteral("-name"), QStringLiteral("standin"), QStringLiteral("-geometry"),
                QStringLiteral("%1x%2+%3+%4")
                    .arg(frame.width() - 20)
                    .arg(frame.height() - 40)
                    .arg(frame.x())
                    .arg(frame.y()),
                QString() });
        const auto found = tool(QStringLiteral("xdotool"),
            { QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                QStringLiteral("--classname"), QStringLiteral("standin") });
        if (!found)
            return;
        m_id = found->split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0).toUInt();
        xdotool({ QStringLiteral("set_window"), QStringLiteral("--classname"), QStringLiteral("chromium"),
            QStringLiteral("--class"), QStringLiteral("Chromium"), idText() });
        tool(QStringLiteral("xprop"),
            { QStringLiteral("-id"), idText(), QStringLiteral("-f"), QStringLiteral("_NET_WM_PID"),
                QStringLiteral("32c"), QStringLiteral("-set"), QStringLiteral("_NET_WM_PID"),
                QString::number(QCoreApplication::applicationPid() + 1) });
        // Size the client so that client plus frame extents make up the frame asked for, once the
        // window manager has framed the window and said how wide its frame is.
        QRegularExpressionMatch match;
        waitUntil(
            [&] {
                const QString extents = tool(
                    QStringLiteral("xprop"), { QStringLiteral("-id"), idText(), QStringLiteral("_NET_FRAME_EXTENTS") })
                                            .value_or(QString());
                match = QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(extents);
                return match.hasMatch();
            },
            patience);
        const int left = match.captured(1).toInt(), right = match.captured(2).toInt(), top = match.captured(3).toInt(),
                  bottom = match.captured(4).toInt();
        xdotool({ QStringLiteral("windowsize"), idText(), QString::number(frame.width() - left - right),
            QString::number(frame.height() - top - bottom) });
        xdotool({ QStringLiteral("windowmove"), idText(), QString::number(frame.x()), QString::number(frame.y()) });
        activateWindow(m_id);
    }
    ~StandInBrowser()
    {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    std::uint32_t id() const { return m_id; }
    QString idText() const { return QString::number(m_id); }

private:
    QProcess m_process;
    std::uint32_t m_id = 0;
};

struct DesktopFixture {
    X11WindowSystem windows;
    ConnectedStore connected { extensionHello("chromium", chromeAgent), BrowserKind::chromium, std::nullopt, {},
        &windows };
    FixedSystemAppearance system;
    Theme theme { connected.harness.preferences, system };
    std::unique_ptr<FloatingToolbarController> controller;

    DesktopFixture() { QuorvelFontRegistration::registerBundledFonts(); }

    void start()
    {
        controller = std::make_unique<FloatingToolbarController>(FloatingToolbarController::Services {
            *connected.store, connected.harness.preferences, windows, Clock::system(), &theme, {}, {} });
        controller->startMonitoring();
    }
    QuorvelToolbarPanel &panel() { return *controller->panel(); }
    FloatingToolbarView &toolbar() { return *controller->panel()->content()->toolbar(); }

    bool click(QWidget *widget)
    {
        const QPoint at = widget->mapToGlobal(widget->rect().center());
        return xdotool({ QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
            QStringLiteral("click"), QStringLiteral("1") });
    }
    bool settledAt(const QRect &frame)
    {
        return waitUntil(
            [&] {
                return controller->isRevealed() && panel().isVisible() && !panel().isAnimating()
                    && panel().barGeometry() == frame;
            },
            patience);
    }
};

const QRect browserFrame(200, 100, 1000, 700);
const QRect panelFrame(370, 726, 660, 64);

} // namespace

TEST(ToolbarDesktop, ThePanelFollowsThePointerSwitchesSearchesAndGivesTheKeyboardBack)
{
    ASSERT_TRUE(waitForWindowManager());
    QProcess compositor;
    compositor.start(QStringLiteral("xcompmgr"), {});
    ASSERT_TRUE(compositor.waitForStarted());
    DesktopFixture fixture;
    ASSERT_TRUE(fixture.windows.isConnected());
    ASSERT_TRUE(waitUntil([&] { return fixture.windows.hasCompositor(); }, patience));
    StandInBrowser browser(browserFrame);
    ASSERT_NE(browser.id(), 0u);
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::optional<ClientWindow> active = fixture.windows.activeWindow();
            return active && active->id == browser.id() && active->frame == browserFrame;
        },
        patience));
    fixture.start();
    EXPECT_TRUE(fixture.panel().isTranslucent());
    EXPECT_FALSE(fixture.panel().isVisible());

    // Into the strip at the window's bottom edge: the panel comes up, 10 above the edge. The window
    // reaches past the bar by its shadow: 19 to the sides, 12 above and 27 below.
    ASSERT_TRUE(xdotool({ QStringLiteral("mousemove"), QStringLiteral("700"), QStringLiteral("780") }));
    ASSERT_TRUE(fixture.settledAt(panelFrame));
    const QString panelID = QString::number(fixture.panel().winId());
    const QString info = tool(QStringLiteral("xwininfo"), { QStringLiteral("-id"), panelID }).value_or(QString());
    EXPECT_TRUE(info.contains(QStringLiteral("Absolute upper-left X:  351"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Absolute upper-left Y:  714"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Width: 698"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Height: 103"))) << info.toStdString();
    // The pointer counts on the bar only: in the shadow below it the window beneath is under the
    // pointer, as the X server reports once it has the input region.
    const auto windowUnderPointer = [](int x, int y) -> QString {
        if (!xdotool({ QStringLiteral("mousemove"), QString::number(x), QString::number(y) }))
            return {};
        const QString shell
            = tool(QStringLiteral("xdotool"), { QStringLiteral("getmouselocation"), QStringLiteral("--shell") })
                  .value_or(QString());
        return QRegularExpression(QStringLiteral("WINDOW=(\\d+)")).match(shell).captured(1);
    };
    EXPECT_TRUE(waitUntil([&] { return windowUnderPointer(700, panelFrame.bottom() + 8) != panelID; }));
    EXPECT_TRUE(waitUntil([&] { return windowUnderPointer(700, panelFrame.center().y()) == panelID; }));
    ASSERT_TRUE(xdotool({ QStringLiteral("mousemove"), QStringLiteral("700"), QStringLiteral("780") }));
    EXPECT_TRUE(tool(QStringLiteral("xprop"), { QStringLiteral("-id"), panelID, QStringLiteral("_NET_WM_NAME") })
                    .value_or(QString())
                    .contains(QStringLiteral("Панель Quorvel")));

    // A click on a mode reaches the extension as a plan.
    ASSERT_TRUE(fixture.click(fixture.toolbar().modeButtons()[1]));
    const QList<ServedRequest> served = serve(*fixture.connected.host, fixture.connected.harness.clock, {}, [&] {
        return !fixture.connected.store->switcher().isSwitching()
            && fixture.connected.store->activeMode().id == fixture.connected.store->state().modes[1].id;
    });
    const bool planned = std::any_of(served.begin(), served.end(),
        [](const ServedRequest &request) { return request.method == QStringLiteral("browser.applyPlan"); });
    EXPECT_TRUE(planned);

    // The search takes the keyboard: typed text lands in the field.
    ASSERT_TRUE(fixture.click(fixture.toolbar().searchButton()));
    ASSERT_TRUE(waitUntil([&] { return fixture.toolbar().searchField()->lineEdit()->hasFocus(); }, patience));
    ASSERT_TRUE(
        xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("doc") }));
    EXPECT_TRUE(waitUntil([&] { return fixture.toolbar().query() == QStringLiteral("doc"); }, patience))
        << fixture.toolbar().query().toStdString();
    EXPECT_TRUE(fixture.controller->isRevealed());

    // Escape closes it and the browser has the keyboard again.
    ASSERT_TRUE(xdotool({ QStringLiteral("key"), QStringLiteral("Escape") }));
    EXPECT_TRUE(waitUntil([&] { return !fixture.toolbar().isSearching(); }, patience));
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::optional<ClientWindow> active = fixture.windows.activeWindow();
            return active && active->id == browser.id();
        },
        patience));
    compositor.kill();
    compositor.waitForFinished(3000);
}

TEST(ToolbarDesktop, WithoutACompositorTheCornersShowTheWindowBeneath)
{
    ASSERT_TRUE(waitForWindowManager());
    DesktopFixture fixture;
    ASSERT_TRUE(fixture.windows.isConnected());
    ASSERT_FALSE(fixture.windows.hasCompositor());
    StandInBrowser browser(browserFrame);
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::optional<ClientWindow> active = fixture.windows.activeWindow();
            return active && active->id == browser.id() && active->frame == browserFrame;
        },
        patience));
    fixture.connected.harness.preferences.setValue(PreferenceKeys::toolbarPinned, true);
    fixture.start();
    ASSERT_TRUE(fixture.settledAt(panelFrame));
    EXPECT_FALSE(fixture.panel().isTranslucent());
    // The screen shows the panel once the X server has its picture: until then the pixels say
    // nothing. The bar's middle row, as the panel draws it, is what to wait for.
    const QImage drawn = fixture.panel().grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage screen;
    const auto shown = [&] {
        screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        const int row = panelFrame.height() / 2;
        for (int x = 12; x < panelFrame.width() - 12; ++x) {
            if (screen.pixel(panelFrame.left() + x, panelFrame.top() + row) != drawn.pixel(x, row))
                return false;
        }
        return true;
    };
    ASSERT_TRUE(waitUntil(shown, patience)) << "the screen never showed the panel";
    // The corner pixel is the browser's, as is the pixel just left of the panel; inside, the bar.
    const QRgb beneath = screen.pixel(panelFrame.left() - 3, panelFrame.top() + 1);
    EXPECT_EQ(screen.pixel(panelFrame.topLeft()), beneath);
    EXPECT_EQ(screen.pixel(panelFrame.right(), panelFrame.bottom()),
        screen.pixel(panelFrame.right() + 3, panelFrame.bottom()));
    EXPECT_NE(qGray(screen.pixel(panelFrame.left() + 1, panelFrame.center().y())), 0) << "no black corners";
}

// Both usually start at login, in either order, and a compositor may crash or be turned off later:
// the panel takes the look of the moment, where it is, without being made anew.
TEST(ToolbarDesktop, TheLookFollowsACompositorThatComesAndGoes)
{
    ASSERT_TRUE(waitForWindowManager());
    DesktopFixture fixture;
    ASSERT_TRUE(fixture.windows.isConnected());
    ASSERT_FALSE(fixture.windows.hasCompositor());
    StandInBrowser browser(browserFrame);
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::optional<ClientWindow> active = fixture.windows.activeWindow();
            return active && active->id == browser.id() && active->frame == browserFrame;
        },
        patience));
    fixture.connected.harness.preferences.setValue(PreferenceKeys::toolbarPinned, true);
    fixture.start();
    ASSERT_TRUE(fixture.settledAt(panelFrame));
    ASSERT_FALSE(fixture.panel().isTranslucent());
    const QString panelID = QString::number(fixture.panel().winId());
    const auto windowGeometry = [&] {
        return tool(QStringLiteral("xwininfo"), { QStringLiteral("-id"), panelID }).value_or(QString());
    };
    const auto screenPixel = [](int x, int y) {
        return QGuiApplication::primaryScreen()->grabWindow(0, x, y, 1, 1).toImage().pixel(0, 0);
    };

    // The compositor comes: shadow room around the same bar.
    QProcess compositor;
    compositor.start(QStringLiteral("xcompmgr"), {});
    ASSERT_TRUE(compositor.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return fixture.panel().isTranslucent(); }, patience));
    EXPECT_EQ(fixture.panel().barGeometry(), panelFrame);
    ASSERT_TRUE(waitUntil([&] { return windowGeometry().contains(QStringLiteral("Width: 698")); }, patience))
        << windowGeometry().toStdString();
    const QString composited = windowGeometry();
    EXPECT_TRUE(composited.contains(QStringLiteral("Absolute upper-left X:  351"))) << composited.toStdString();
    EXPECT_TRUE(composited.contains(QStringLiteral("Height: 103"))) << composited.toStdString();
    // In the shadow's room beside the bar the page shows through, darkened at most.
    EXPECT_TRUE(
        waitUntil([&] { return qGray(screenPixel(panelFrame.left() - 3, panelFrame.center().y())) > 64; }, patience))
        << "a black frame around the bar";

    // The compositor goes: no shadow room, and the corners cut where nothing would blend them.
    compositor.kill();
    compositor.waitForFinished(3000);
    ASSERT_TRUE(waitUntil([&] { return !fixture.panel().isTranslucent(); }, patience));
    EXPECT_EQ(fixture.panel().barGeometry(), panelFrame);
    ASSERT_TRUE(waitUntil([&] { return windowGeometry().contains(QStringLiteral("Width: 660")); }, patience))
        << windowGeometry().toStdString();
    // Around the bar and in its corners, the browser beneath, as it shows further out on the same
    // row; the bar's own edge drawn, not black. The bar is drawn anew after the change: its picture
    // is waited for.
    const auto shows = [&](int x, int y) { return screenPixel(x, y) == screenPixel(panelFrame.left() - 25, y); };
    EXPECT_TRUE(waitUntil(
        [&] {
            return shows(panelFrame.left() - 3, panelFrame.center().y()) && shows(panelFrame.left(), panelFrame.top())
                && shows(panelFrame.right() + 3, panelFrame.bottom() + 3)
                && shows(panelFrame.left() + 8, panelFrame.top() - 3)
                && qGray(screenPixel(panelFrame.left() + 1, panelFrame.center().y())) != 0;
        },
        patience))
        << "a frame or corners around the bar, or a black edge";
}
