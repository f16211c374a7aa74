/*
 * Starts a headless Firefox on a freshly written user.js, reads the address of its remote agent
 * from its output and drives it over one WebDriver BiDi session. After start() has connected,
 * windows, tabs and storage are reached by scripts that pass through evaluate(), which runs them
 * in the window found by browserScope(). The cached scope and the session belong to one run of the
 * browser, so start(), quit() and crash() drop both. Signals go to the browser's whole process
 * group.
 */
#include "FirefoxProcess.h"

#include "TestEnvironment.h"

#include "platform/ProcessLauncher.h"
#include "platform/XdgPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <csignal>

#include <unistd.h>

namespace QuorvelTest {

QString FirefoxProcess::installedProgram()
{
    return Quorvel::findExecutableOnPath({ QStringLiteral("firefox-esr"), QStringLiteral("firefox") });
}

QString FirefoxProcess::extensionFolder()
{
    return shippedExtension(QStringLiteral("FirefoxExtension"));
}

QString FirefoxProcess::profileFolder()
{
    return Quorvel::XdgPaths::home() + QStringLiteral("/.mozilla/firefox/test");
}

// QProcess would end only the browser itself; crash() also reaches the content processes in its
// group.
FirefoxProcess::~FirefoxProcess()
{
    if (isRunning())
        crash();
}

bool FirefoxProcess::writeProfile()
{
    QDir().mkpath(profileFolder());
    QStringList lines {
        QStringLiteral(R"(user_pref("browser.shell.checkDefaultBrowser", false);)"),
        // Pages under .test reach the test's server; no name leaves the machine.
        QStringLiteral(R"(user_pref("network.dns.forceResolve", "127.0.0.1");)"),
        // Started again after a crash, the browser shows its start page, as Chromium does.
        QStringLiteral(R"(user_pref("browser.sessionstore.resume_from_crash", false);)"),
    };
    // Firefox applies user.js from top to bottom, so a test's own line for one of the preferences
    // above wins over it.
    lines += m_preferences;
    QFile file(profileFolder() + QStringLiteral("/user.js"));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write((lines.join(u'\n') + u'\n').toUtf8()) > 0;
}

// Each step must succeed before the next: profile, process, session, add-on, pages. The timeout
// applies to each wait separately, so a slow start can take several times timeoutMs.
bool FirefoxProcess::start(const QString &, const QStringList &urls, int timeoutMs)
{
    // Output of an earlier run holds that run's agent address, which connectSession() would
    // otherwise match again.
    m_output.clear();
    m_session.close();
    m_scope.clear();
    if (!writeProfile()) {
        m_lastError = QStringLiteral("the profile could not be written");
        return false;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without these variables the browser does not find the desktop's display or session bus
    // through its environment.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    m_process.setProcessEnvironment(environment);
    // A group of its own, so that a crash takes the content processes with it.
    m_process.setChildProcessModifier([] { ::setsid(); });
    // Both streams then arrive through the standard output signal, so the agent's line is seen
    // whichever stream it is written to.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // The process object is reused between starts, so the handler is connected once and kept.
    if (!m_reading)
        m_reading = QObject::connect(
            &m_process, &QProcess::readyReadStandardOutput, [this] { m_output += m_process.readAll(); });
    // Port 0 lets the system pick a free port; connectSession() learns the number from the output.
    const QStringList arguments { QStringLiteral("--headless"), QStringLiteral("--no-remote"),
        QStringLiteral("--profile"), profileFolder(), QStringLiteral("--remote-debugging-port"), QStringLiteral("0"),
        // Lets the test read the tabs from the browser's side.
        QStringLiteral("--remote-allow-system-access") };
    if (m_systemExtensions.isEmpty()) {
        m_process.start(installedProgram(), arguments);
    } else {
        // In the script $1 is the test's folder and $2 the system's; "shift 2" leaves the program
        // and its arguments in "$@". The mount exists only in the namespace made by unshare -m.
        // Because exec replaces the shell, the process id held by QProcess becomes the browser's,
        // and signal() still reaches it.
        m_process.start(QStringLiteral("unshare"),
            QStringList { QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                QStringLiteral("mount --bind \"$1\" \"$2\" && shift 2 && exec \"$@\""), QStringLiteral("sh"),
                m_systemExtensions, QLatin1String(systemExtensionsFolder), installedProgram() }
                + arguments);
    }
    // With unshare, success here only shows that unshare itself began. A failed mount ends the
    // process later, which connectSession() notices.
    if (!m_process.waitForStarted(timeoutMs)) {
        m_lastError = QStringLiteral("the browser did not start: ") + m_process.errorString();
        return false;
    }
    if (!connectSession(timeoutMs))
        return false;
    if (m_systemExtensions.isEmpty()
        && !m_session.call(QStringLiteral("webExtension.install"),
            QJsonObject { { QStringLiteral("extensionData"),
                QJsonObject { { QStringLiteral("type"), QStringLiteral("path") },
                    { QStringLiteral("path"), extensionFolder() } } } },
            timeoutMs)) {
        m_lastError = QStringLiteral("the add-on was not installed: ") + m_session.lastError();
        return false;
    }
    // Until the add-on is loaded `extension` is undefined and the script gives false. A failed
    // evaluation gives an empty optional, which also differs from true, so both keep the wait
    // going.
    const bool loaded
        = QTest::qWaitFor([&] { return evaluate(QStringLiteral("!!extension"), 5000) == QJsonValue(true); }, timeoutMs);
    if (!loaded) {
        m_lastError = QStringLiteral("the add-on did not load: ") + m_lastError;
        return false;
    }
    // The pages open as a user opens them: the first in the start window's tab, the others in tabs of their own.
    const std::optional<QList<ShownWindow>> shown = windows();
    if (!shown || shown->isEmpty() || shown->front().tabs.isEmpty()) {
        m_lastError = QStringLiteral("the browser shows no window: ") + m_lastError;
        return false;
    }
    // With no addresses the start window stays as it is. With three, the first loads in the
    // existing tab and the other two get new tabs in the same window.
    for (qsizetype i = 0; i < urls.size(); ++i) {
        if (i == 0 ? !navigate(shown->front().tabs.front().id, urls[i]) : !openTab(shown->front().id, urls[i]))
            return false;
    }
    return true;
}

bool FirefoxProcess::connectSession(int timeoutMs)
{
    static const QRegularExpression listening(QStringLiteral("WebDriver BiDi listening on (ws://[0-9.:]+)"));
    QRegularExpressionMatch match;
    const bool found = QTest::qWaitFor(
        [&] {
            // The whole output is searched each time, since the line may arrive in pieces. A
            // browser that has ended will not print it, so that stops the wait too.
            match = listening.match(QString::fromLocal8Bit(m_output));
            return match.hasMatch() || m_process.state() == QProcess::NotRunning;
        },
        timeoutMs);
    if (!found || !match.hasMatch()) {
        m_lastError = QStringLiteral("the browser opened no remote agent: ") + errorOutput();
        return false;
    }
    if (!m_session.open(QUrl(match.captured(1) + QStringLiteral("/session")), timeoutMs)
        || !m_session.call(QStringLiteral("session.new"),
            QJsonObject { { QStringLiteral("capabilities"), QJsonObject() } }, timeoutMs)) {
        m_lastError = m_session.lastError();
        return false;
    }
    return true;
}

// The agent's address is learned only from the output of a process started by this object.
bool FirefoxProcess::attach(int)
{
    m_lastError = QStringLiteral("a Firefox started elsewhere cannot be driven");
    return false;
}

// A browser window's privileged scope, where the windows and the add-on can be reached.
std::optional<QString> FirefoxProcess::browserScope()
{
    // The context id is kept between calls to save a round trip. evaluate() clears it when a call
    // fails, which forces a new search.
    if (!m_scope.isEmpty())
        return m_scope;
    const std::optional<QJsonObject> tree = m_session.call(QStringLiteral("browsingContext.getTree"),
        QJsonObject { { QStringLiteral("moz:scope"), QStringLiteral("chrome") } });
    if (!tree) {
        m_lastError = m_session.lastError();
        return std::nullopt;
    }
    for (const QJsonValue &context : tree->value(QStringLiteral("contexts")).toArray()) {
        // The privileged tree can hold other contexts too; only a main browser window's document
        // is accepted.
        if (context[QStringLiteral("url")].toString() == u"chrome://browser/content/browser.xhtml") {
            m_scope = context[QStringLiteral("context")].toString();
            return m_scope;
        }
    }
    m_lastError = QStringLiteral("the browser shows no window");
    return std::nullopt;
}

std::optional<QJsonValue> FirefoxProcess::evaluate(const QString &expression, int timeoutMs)
{
    // The window whose scope was used may have closed: a second attempt looks for another.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::optional<QString> scope = browserScope();
        if (!scope)
            return std::nullopt;
        // The result travels as JSON text inside an array: `true` comes back as "[true]", and
        // undefined, which JSON cannot hold, as "[null]". The line break after the expression
        // keeps a trailing // comment from swallowing the closing bracket. Both arguments are
        // filled in one pass, so a "%1" inside the expression stays untouched.
        const std::optional<QJsonObject> result = m_session.call(QStringLiteral("script.evaluate"),
            QJsonObject {
                { QStringLiteral("expression"),
                    QStringLiteral("(async () => { const extension = WebExtensionPolicy.getByID(%1)?.extension;"
                                   " const value = await (%2\n); return JSON.stringify([value ?? null]); })()")
                        .arg(literal(QLatin1String(extensionId)), expression) },
                { QStringLiteral("target"), QJsonObject { { QStringLiteral("context"), *scope } } },
                { QStringLiteral("awaitPromise"), true } },
            timeoutMs);
        // A failed call may mean a closed window or a lost connection. Only the first is worth
        // another attempt, with the scope looked up afresh.
        if (!result) {
            m_lastError = m_session.lastError();
            m_scope.clear();
            if (!m_session.isOpen())
                return std::nullopt;
            continue;
        }
        // A script that throws was still answered by a living window, so it is not run again.
        if (result->value(QStringLiteral("type")).toString() != u"success") {
            m_lastError = QString::fromUtf8(QJsonDocument(result->value(QStringLiteral("exceptionDetails")).toObject())
                                                .toJson(QJsonDocument::Compact));
            return std::nullopt;
        }
        const QJsonDocument value = QJsonDocument::fromJson(
            result->value(QStringLiteral("result"))[QStringLiteral("value")].toString().toUtf8());
        return value.array().first();
    }
    return std::nullopt;
}

// Asks the add-on's window manager for its windows with their tabs, drops those that are not of
// type "normal", such as popups, and copies the needed fields into plain objects that survive the
// JSON step in evaluate().
std::optional<QList<ShownWindow>> FirefoxProcess::windows()
{
    return windowsFrom(evaluate(QStringLiteral(
        "Array.from(extension.windowManager.getAll(), w => extension.windowManager.convert(w.window, {populate: true}))"
        ".filter(w => w.type === 'normal').map(w => ({id: w.id, focused: w.focused, tabs: w.tabs.map(t => ({id: t.id,"
        " url: t.url, title: t.title, status: t.status, pinned: t.pinned, discarded: t.discarded, active: "
        "t.active}))}))")));
}

// The id is taken from the add-on's tab manager, so it matches the ids given by windows() and can
// be passed to navigate(). The address is filled in last, so percent escapes in it are not
// mistaken for placeholders.
std::optional<int> FirefoxProcess::openTab(int windowId, const QString &url)
{
    // As the user opens a tab and types the address.
    const std::optional<QJsonValue> id = evaluate(QStringLiteral(
        "(() => { const browser = extension.windowManager.get(%1).window.gBrowser;"
        " const tab = browser.addTab(%2, {triggeringPrincipal: Services.scriptSecurityManager.getSystemPrincipal()});"
        " browser.selectedTab = tab; return extension.tabManager.getWrapper(tab).id; })()")
                                                      .arg(windowId)
                                                      .arg(literal(url)));
    if (!id || !id->isDouble())
        return std::nullopt;
    return id->toInt();
}

// True means that the load was asked for, not that the page has arrived. A caller that needs the
// page must wait for it.
bool FirefoxProcess::navigate(int tabId, const QString &url)
{
    // As the user types the address into the tab's address bar.
    const std::optional<QJsonValue> done = evaluate(QStringLiteral(
        "(() => { extension.tabManager.get(%1).nativeTab.linkedBrowser.fixupAndLoadURIString(%2,"
        " {triggeringPrincipal: Services.scriptSecurityManager.getSystemPrincipal()}); return true; })()")
                                                        .arg(tabId)
                                                        .arg(literal(url)));
    return done && done->toBool();
}

// Both %1 places receive the same quoted key. The await inside the try keeps the database open
// until the read is done, and the finally closes it even when the read throws. A missing key gives
// undefined, which evaluate() turns into null.
std::optional<QJsonValue> FirefoxProcess::stored(const QString &key)
{
    // The add-on's storage.local, read from its database.
    return evaluate(
        QStringLiteral("(async () => { const {ExtensionStorageIDB} = ChromeUtils.importESModule("
                       "'resource://gre/modules/ExtensionStorageIDB.sys.mjs');"
                       " const db = await ExtensionStorageIDB.open(ExtensionStorageIDB.getStoragePrincipal(extension));"
                       " try { return (await db.get([%1]))[%1]; } finally { db.close(); } })()")
            .arg(literal(key)));
}

QString FirefoxProcess::extensionPage(const QString &path)
{
    // Firefox gives the add-on's pages a host of their own for each profile.
    const std::optional<QJsonValue> host = evaluate(QStringLiteral("extension.policy.mozExtensionHostname"));
    return QStringLiteral("moz-extension://") + (host ? host->toString() : QString()) + QLatin1Char('/') + path;
}

void FirefoxProcess::signal(int number)
{
    // A process that has ended has id 0, and kill() with 0 would signal the test's own group.
    if (m_process.state() == QProcess::NotRunning)
        return;
    const auto pid = pid_t(m_process.processId());
    // A negative id addresses the whole group that setsid() made. If no such group exists, the
    // process alone is signalled.
    if (::kill(-pid, number) != 0)
        ::kill(pid, number);
}

bool FirefoxProcess::isRunning() const
{
    return m_process.state() != QProcess::NotRunning;
}

// SIGTERM lets the browser shut down in order. If it is still running after 30 seconds it is
// killed, so a stuck shutdown does not hold up the test for good.
void FirefoxProcess::quit()
{
    m_session.close();
    m_scope.clear();
    signal(SIGTERM);
    if (!QTest::qWaitFor([&] { return !isRunning(); }, 30000))
        crash();
}

void FirefoxProcess::crash()
{
    m_session.close();
    m_scope.clear();
    // The wait runs the event loop, through which QProcess learns of the end. Returning earlier
    // could let a new start() meet a process object still in use.
    signal(SIGKILL);
    (void)QTest::qWaitFor([&] { return !isRunning(); }, 30000);
}

QString FirefoxProcess::errorOutput()
{
    // Adds what has been written but not yet handed over by the read signal, so that a message
    // printed just before a failure is included.
    return QString::fromLocal8Bit(m_output + m_process.readAll());
}

} // namespace QuorvelTest
