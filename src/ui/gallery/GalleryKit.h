#pragma once

// What every gallery program does around its own pages: a throw-away home folder, the application
// with the bundled fonts, the output folder from the command line, the looks to render in and the
// writing of the pictures.

#include "ui/design/InterfaceDensity.h"

#include <QApplication>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <optional>

class QWidget;

namespace Quorvel {
class Preferences;
}

namespace Quorvel::GalleryKit {

// Points HOME and the XDG folders into a temporary folder (and away from the session's bus) for as
// long as it lives. Made before the application, so that nothing reads the user's own settings.
class IsolatedHome {
public:
    IsolatedHome();
    QString path() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
};

// The application with the bundled fonts registered.
class Application : public QApplication {
public:
    Application(int &argc, char **argv);
};

// The output folder, the only argument, made if missing; nothing (after printing the usage) when the
// arguments are not that.
std::optional<QString> outputFolder(const QStringList &arguments);

// A gallery's main(): isolates the home folder, starts the application and hands render the output
// folder; 2 after printing the usage when the arguments are not one folder.
int run(int argc, char **argv, const std::function<int(const QString &output)> &render);

// One appearance and density a gallery renders in; suffix is "<light|dark>-<density>".
struct Look {
    bool dark = false;
    InterfaceDensity density = InterfaceDensity::comfortable;
    QString suffix;

    // Writes the two preferences, as the settings window does when the user picks them.
    void applyTo(Preferences &preferences) const;
};

// Light, then dark, each in every density.
QList<Look> looks();

// A window size a gallery renders in; tag goes before the look in the file names ("min-" for the
// smallest size, nothing for the first).
struct WindowSize {
    QSize size;
    QString tag;
};

// The window's first size, then the smallest it allows.
QList<WindowSize> windowSizes(const QSize &first, const QSize &smallest);
// The main window's: 1240×820, then 980×680.
QList<WindowSize> mainWindowSizes();

// Runs the pending events a few rounds, so that layouts and style changes are done.
void settle();
// Settles, then runs every movement to its end on the held clock (the one held now, or one held
// for the moment), so that a still picture shows the screen at rest however slow the machine is.
void toRest();
// What widget shows at rest.
QImage still(QWidget *widget);
// Runs the event loop for a while: past animations and cross-fades.
void wait(int milliseconds);
// Runs the event loop until done says so or timeout has passed; whether it did.
bool waitUntil(const std::function<bool()> &done, int timeout = 5000);

// The widget transitions (cross-fades, travelling rows) on for as long as it lives; the galleries
// keep them off for their still pictures.
class TransitionsOn {
public:
    TransitionsOn();
    ~TransitionsOn();
    TransitionsOn(const TransitionsOn &) = delete;
    TransitionsOn &operator=(const TransitionsOn &) = delete;

private:
    bool m_was;
};

// Presses the left mouse button in the middle of widget, as a user does.
void pressDown(QWidget *widget);
// Lets go of it outside widget, so that a button is not clicked.
void letGoOutside(QWidget *widget);

// Makes change under a held clock and runs the movement it starts to its end, so that the next
// picture does not catch it (a hover leaving after a half-way picture of it coming).
void runToEnd(const std::function<void()> &change);

// Writes <folder>/<prefix>-<state>-<suffix>.png (without the parts left empty) and counts the
// pictures that could not be written. A picture of a movement has "moving" or "halfway" in its state;
// every other one is of a screen at rest.
class Saver {
public:
    Saver(QString folder, QString prefix);

    void setSuffix(const QString &suffix) { m_suffix = suffix; }
    bool save(const QImage &image, const QString &state);
    // Writes what the widget shows at rest (still()).
    bool grab(QWidget *widget, const QString &state);
    // Makes change under a held clock (HeldClock), with the widget transitions on, moves the
    // clock on by at (the middle of the movement the change starts), writes what the widget shows
    // then, and runs the movement to its end before the clock lets go.
    bool grabHalfway(
        QWidget *widget, const QString &state, std::chrono::milliseconds at, const std::function<void()> &change);
    // The same, writing what picture draws then.
    bool saveHalfway(const std::function<QImage()> &picture, const QString &state, std::chrono::milliseconds at,
        const std::function<void()> &change);
    void addFailure() { ++m_failures; }
    // What main() returns: 0 when every picture was written.
    int exitCode() const { return m_failures == 0 ? 0 : 1; }

private:
    QString m_folder;
    QString m_prefix;
    QString m_suffix;
    int m_failures = 0;
};

} // namespace Quorvel::GalleryKit
