/*
 * Gives gallery programs their common frame: run() isolates the environment, starts the
 * application, checks the arguments and calls the program's render function, which can write its
 * pictures through Saver. For a still picture toRest() first runs all movement to its end; for a
 * half-way one saveHalfway() starts a change under a HeldClock and stops in the middle. Saver
 * counts failed writes and carries on, so one bad file does not cost the others and exitCode()
 * still reports it.
 */
#include "GalleryKit.h"

#include "ui/design/HeldClock.h"

#include "platform/Preferences.h"
#include "platform/XdgPaths.h"
#include "ui/design/Transition.h"
#include "ui/design/assets/FontRegistration.h"
#include "ui/shell/ShellMetrics.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <utility>

namespace Quorvel::GalleryKit {

IsolatedHome::IsolatedHome()
{
    // Each variable gets a subfolder named after itself, so HOME becomes <folder>/HOME. The
    // runtime directory is asked for only after this loop, when the variables already point into
    // the temporary folder.
    for (const char *variable : { "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR" })
        qputenv(variable, QFile::encodeName(m_folder.path() + QLatin1Char('/') + QString::fromLatin1(variable)));
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QDir().mkpath(XdgPaths::runtimeDirectory());
}

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
    // Done in the body, once QApplication exists, because Qt's font database needs the
    // application.
    QuorvelFontRegistration::registerBundledFonts();
}

// The list starts with the program's own name, so one argument means a size of 2. A folder that
// cannot be made is not reported here; the pictures then fail to save and Saver counts them.
std::optional<QString> outputFolder(const QStringList &arguments)
{
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", qPrintable(arguments.value(0)));
        return std::nullopt;
    }
    QDir().mkpath(arguments[1]);
    return arguments[1];
}

int run(int argc, char **argv, const std::function<int(const QString &output)> &render)
{
    IsolatedHome home;
    Application app(argc, argv);
    // A text field's caret blinks with the clock; the pictures show it steady.
    QApplication::setCursorFlashTime(0);
    // app.arguments() no longer holds the options Qt took for itself, such as -platform, so they
    // do not upset the count.
    const std::optional<QString> output = outputFolder(app.arguments());
    return output ? render(*output) : 2;
}

void Look::applyTo(Preferences &preferences) const
{
    preferences.setValue(PreferenceKeys::appearanceMode, dark ? QStringLiteral("Dark") : QStringLiteral("Light"));
    preferences.setValue(PreferenceKeys::interfaceDensity, rawValue(density));
}

QList<Look> looks()
{
    QList<Look> all;
    for (const bool dark : { false, true }) {
        for (const InterfaceDensity density : allInterfaceDensities())
            all.append(
                { dark, density, (dark ? QStringLiteral("dark-") : QStringLiteral("light-")) + rawValue(density) });
    }
    return all;
}

QList<WindowSize> windowSizes(const QSize &first, const QSize &smallest)
{
    return { { first, QString() }, { smallest, QStringLiteral("min-") } };
}

QList<WindowSize> mainWindowSizes()
{
    return windowSizes(QSize(ShellMetrics::defaultWidth, ShellMetrics::defaultHeight),
        QSize(ShellMetrics::minimumWidth, ShellMetrics::minimumHeight));
}

void settle()
{
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
}

void wait(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Asks done before the first wait, so a condition that already holds returns at once. After that
// it asks about every 20 ms, with events running in between, and can overstay timeout by about one
// such step.
bool waitUntil(const std::function<bool()> &done, int timeout)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > timeout)
            return false;
        wait(20);
    }
    return true;
}

Saver::Saver(QString folder, QString prefix)
    : m_folder(std::move(folder))
    , m_prefix(std::move(prefix))
{
}

bool Saver::save(const QImage &image, const QString &state)
{
    QStringList parts { state };
    if (!m_prefix.isEmpty())
        parts.prepend(m_prefix);
    if (!m_suffix.isEmpty())
        parts.append(m_suffix);
    const QString file = m_folder + QLatin1Char('/') + parts.join(QLatin1Char('-')) + QStringLiteral(".png");
    if (image.save(file))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    ++m_failures;
    return false;
}

namespace {

// Longer than any movement lasts (a spring stops after 5 s at most).
constexpr std::chrono::milliseconds pastEveryMovement(6000);

} // namespace

void toRest()
{
    settle();
    if (HeldClock *held = HeldClock::current()) {
        held->advance(pastEveryMovement);
        return;
    }
    HeldClock clock;
    clock.advance(pastEveryMovement);
}

QImage still(QWidget *widget)
{
    toRest();
    return widget->grab().toImage();
}

bool Saver::grab(QWidget *widget, const QString &state)
{
    return save(still(widget), state);
}

// Remembers the earlier setting, so that nested uses each put back what they found.
TransitionsOn::TransitionsOn()
    : m_was(Transition::isEnabled())
{
    Transition::setEnabled(true);
}

TransitionsOn::~TransitionsOn()
{
    Transition::setEnabled(m_was);
}

void pressDown(QWidget *widget)
{
    const QPointF middle = QRectF(widget->rect()).center();
    QMouseEvent press(
        QEvent::MouseButtonPress, middle, widget->mapToGlobal(middle), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
}

// Widget coordinates start at (0, 0), so (-10, -10) is outside whatever the size. The left button
// is given as the one released and is no longer among those held.
void letGoOutside(QWidget *widget)
{
    const QPointF outside(-10, -10);
    QMouseEvent release(QEvent::MouseButtonRelease, outside, widget->mapToGlobal(outside), Qt::LeftButton, Qt::NoButton,
        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

void runToEnd(const std::function<void()> &change)
{
    TransitionsOn transitions;
    HeldClock clock;
    change();
    clock.advance(pastEveryMovement);
}

bool Saver::grabHalfway(
    QWidget *widget, const QString &state, std::chrono::milliseconds at, const std::function<void()> &change)
{
    // Grabs directly: still() would run the movement to its end before the picture.
    return saveHalfway([widget] { return widget->grab().toImage(); }, state, at, change);
}

bool Saver::saveHalfway(const std::function<QImage()> &picture, const QString &state, std::chrono::milliseconds at,
    const std::function<void()> &change)
{
    // Declared in this order so that the clock is destroyed first and the transitions setting is
    // put back after it.
    TransitionsOn transitions;
    HeldClock clock;
    change();
    // A step of zero first lets the movement begin, so that at counts from its start: with 120 the
    // picture shows the change 120 ms in.
    clock.advance(std::chrono::milliseconds(0));
    clock.advance(at);
    GalleryKit::settle();
    const bool saved = save(picture(), state);
    clock.advance(pastEveryMovement);
    return saved;
}

} // namespace Quorvel::GalleryKit
