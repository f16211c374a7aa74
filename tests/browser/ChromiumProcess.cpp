/*
 * Runs one Chromium for a test and drives it through its extension's service worker. A browser is
 * either launched by start() or taken over by attach(); both then read the DevTools port from the
 * profile folder and open a session to the worker, in that order, because the worker is looked up
 * through that port. Windows, tabs and storage are then reached as scripts sent by evaluate().
 * Stopping works on whichever browser is held: the child in m_process, or the process whose id is
 * in m_attachedPid.
 */
#include "ChromiumProcess.h"

#include "TestEnvironment.h"

#include "platform/ProcessLauncher.h"
#include "platform/XdgPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <csignal>

#include <sys/types.h>
#include <unistd.h>

namespace QuorvelTest {

namespace {

// The browser writes this file into its profile folder once its debugging port is open, with the
// port number on the first line.
QString devToolsPortFile()
{
    return ChromiumProcess::profileFolder() + QStringLiteral("/DevToolsActivePort");
}

// A process that is gone, or only waits to be reaped by its parent, has ended.
bool processLives(qint64 pid)
{
    // Signal 0 delivers nothing and just tests whether the process can be signalled. Zero and
    // negative ids are turned away first, because kill() takes them as process groups.
    if (pid <= 0 || ::kill(pid_t(pid), 0) != 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The command name stands in parentheses and may itself hold spaces or a ")", so the last one
    // is sought. In "123 (chrome) Z 1" it is at 11, and the state letter at 13; Z is a zombie.
    const qsizetype end = line.lastIndexOf(')');
    return end < 0 || line.mid(end + 2, 1) != "Z";
}

QString shellQuoted(const QString &text)
{
    // Inside single quotes the shell has no escape, so each quote closes the string, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace

QString ChromiumProcess::installedProgram()
{
    return Quorvel::findExecutableOnPath({ QStringLiteral("chromium"), QStringLiteral("chromium-browser") });
}

// The extension as it ships: the build lays it out beside its programs as an installation does.
QString ChromiumProcess::extensionFolder()
{
    return shippedExtension(QStringLiteral("ChromeExtension"));
}

QString ChromiumProcess::profileFolder()
{
    return Quorvel::XdgPaths::configHome() + QStringLiteral("/chromium");
}

QStringList ChromiumProcess::switches()
{
    // Shared by start() and the wrapper script, so both kinds of browser use the same profile and
    // extension. Port 0 lets the browser pick a free port, which is why waitForEndpoint() has to
    // read it from a file.
    return {
        // Tests run as root in CI, where the browser's sandbox refuses to start.
        QStringLiteral("--no-sandbox"),
        // Without it this browser ignores --load-extension.
        QStringLiteral("--disable-features=DisableLoadExtensionCommandLineSwitch"),
        QStringLiteral("--user-data-dir=") + profileFolder(),
        QStringLiteral("--load-extension=") + extensionFolder(),
        QStringLiteral("--remote-debugging-port=0"),
        QStringLiteral("--host-resolver-rules=MAP *.test 127.0.0.1, MAP * ~NOTFOUND"),
        QStringLiteral("--no-first-run"),
        QStringLiteral("--no-default-browser-check"),
        QStringLiteral("--disable-background-networking"),
        QStringLiteral("--disable-component-update"),
        QStringLiteral("--disable-sync"),
        QStringLiteral("--disable-default-apps"),
        QStringLiteral("--disable-gpu"),
        QStringLiteral("--password-store=basic"),
        // A browser driven by tests: no bar warning about the switches above over every page.
        QStringLiteral("--test-type"),
    };
}

bool ChromiumProcess::writeWrapper(const QString &path, std::optional<int> exitStatus)
{
    const QString program = installedProgram();
    // Asked once: the distribution's launcher script takes longer to answer than discovery waits
    // on a busy machine.
    static const QString version = [&] {
        QProcess query;
        query.start(program, { QStringLiteral("--version") });
        query.waitForFinished(30000);
        return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
    }();
    // The script answers "--version" by itself, from the text kept above, without starting the
    // browser.
    QString script = QStringLiteral("#!/bin/sh\n"
                                    "if [ \"$1\" = \"--version\" ]; then echo %1; exit 0; fi\n")
                         .arg(shellQuoted(version));
    if (exitStatus) {
        // It leaves a mark of each start beside itself, for the test to wait on.
        script += QStringLiteral("echo started >> %1\necho 'chromium: the profile cannot be opened' >&2\nexit %2\n")
                      .arg(shellQuoted(path + QStringLiteral(".started")))
                      .arg(*exitStatus);
    } else {
        // Quoting is needed: the resolver rules hold spaces and asterisks, which the shell would
        // split and expand.
        QStringList quoted;
        for (const QString &each : switches())
            quoted.append(shellQuoted(each));
        // With exec the browser takes over the shell's process id, and "$@" hands on each address
        // as one argument.
        script += QStringLiteral("exec %1 %2 \"$@\"\n").arg(shellQuoted(program), quoted.join(u' '));
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(script.toUtf8()) < 0)
        return false;
    // Closing flushes the text and ends the write access; Linux refuses to execute a file that is
    // still open for writing.
    file.close();
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

ChromiumProcess::~ChromiumProcess()
{
    if (isRunning())
        crash();
}

bool ChromiumProcess::start(const QString &display, const QStringList &urls, int timeoutMs)
{
    // A port file left by an earlier run would be taken for the new browser's, so it must go
    // before the process starts.
    QFile::remove(devToolsPortFile());
    m_attachedPid = 0;
    m_errors.clear();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    m_process.setProcessEnvironment(environment);
    // A group of its own, so that a crash takes the browser's helper processes with it.
    m_process.setChildProcessModifier([] { ::setsid(); });
    // With both channels merged, the one signal for standard output also brings the error output
    // into m_errors.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    if (!m_reading)
        m_reading = QObject::connect(
            &m_process, &QProcess::readyReadStandardOutput, [this] { m_errors += m_process.readAll(); });
    m_process.start(installedProgram(), switches() + urls);
    if (!m_process.waitForStarted(timeoutMs)) {
        m_lastError = QStringLiteral("the browser did not start: ") + m_process.errorString();
        return false;
    }
    // Each wait gets the full timeout, so the whole call may take several times timeoutMs.
    return waitForEndpoint(timeoutMs) && connectWorker(timeoutMs);
}

bool ChromiumProcess::attach(int timeoutMs)
{
    // The port file is not removed here, as the browser may have written it already.
    if (!waitForEndpoint(timeoutMs))
        return false;
    // "<host name>-<process id>"
    const QString lock = QFileInfo(profileFolder() + QStringLiteral("/SingletonLock")).symLinkTarget();
    // The link's target is no real file, just text that comes back as a path. The part after the
    // last hyphen counts, so "my-host-4321" gives 4321; a missing link gives 0, which the check
    // below rejects.
    m_attachedPid = QFileInfo(lock).fileName().section(QLatin1Char('-'), -1).toLongLong();
    if (!processLives(m_attachedPid)) {
        m_lastError = QStringLiteral("no browser holds the profile's lock: ") + lock;
        return false;
    }
    return connectWorker(timeoutMs);
}

bool ChromiumProcess::waitForEndpoint(int timeoutMs)
{
    m_port = 0;
    const bool written = QTest::qWaitFor(
        [&] {
            QFile file(devToolsPortFile());
            if (!file.open(QIODevice::ReadOnly))
                return false;
            // An empty or unreadable first line gives 0, and the wait goes on.
            m_port = quint16(file.readLine().trimmed().toUInt());
            return m_port != 0;
        },
        timeoutMs);
    // qWaitFor runs the event loop, so m_errors has been filling during the wait.
    if (!written)
        m_lastError = QStringLiteral("the browser opened no DevTools endpoint: ") + QString::fromLocal8Bit(m_errors);
    return written;
}

bool ChromiumProcess::connectWorker(int timeoutMs)
{
    const QString prefix = QStringLiteral("chrome-extension://") + QLatin1String(extensionId) + QLatin1Char('/');
    QString path;
    const bool found = QTest::qWaitFor(
        [&] {
            // A failed query counts as an empty list and is tried again until the timeout.
            const std::optional<QJsonArray> targets = DevToolsClient::targets(m_port, 2000);
            for (const QJsonValue &target : targets.value_or(QJsonArray())) {
                const QJsonObject object = target.toObject();
                if (object.value(QStringLiteral("type")).toString() == u"service_worker"
                    && object.value(QStringLiteral("url")).toString().startsWith(prefix)) {
                    // Only the path is kept, as open() is given the port separately.
                    path = QUrl(object.value(QStringLiteral("webSocketDebuggerUrl")).toString()).path();
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    if (!found) {
        m_lastError = QStringLiteral("the extension's service worker did not come up");
        return false;
    }
    if (!m_worker.open(m_port, path, timeoutMs)) {
        m_lastError = m_worker.lastError();
        return false;
    }
    return true;
}

void ChromiumProcess::signal(int number)
{
    if (m_process.state() != QProcess::NotRunning) {
        const auto pid = pid_t(m_process.processId());
        // The negative id addresses the whole group, whose number equals the child's id because of
        // setsid() in start(). If no such group can be signalled, the child alone is.
        if (::kill(-pid, number) != 0)
            ::kill(pid, number);
    } else if (processLives(m_attachedPid)) {
        ::kill(pid_t(m_attachedPid), number);
    }
}

bool ChromiumProcess::isRunning() const
{
    return m_process.state() != QProcess::NotRunning || processLives(m_attachedPid);
}

void ChromiumProcess::quit()
{
    m_worker.close();
    signal(SIGTERM);
    const bool ended = QTest::qWaitFor([&] { return !isRunning(); }, 30000);
    if (!ended)
        crash();
    // Forgotten once the browser has ended, since the system may give the number to another
    // process.
    m_attachedPid = 0;
}

void ChromiumProcess::crash()
{
    m_worker.close();
    // SIGKILL cannot be caught, so the browser gets no chance to shut down in order, unlike with
    // the SIGTERM of quit().
    signal(SIGKILL);
    (void)QTest::qWaitFor([&] { return !isRunning(); }, 30000);
    m_attachedPid = 0;
    // A crashed browser leaves its endpoint's file; the next start writes a new one.
    QFile::remove(devToolsPortFile());
}

QString ChromiumProcess::errorOutput()
{
    return QString::fromLocal8Bit(m_errors + m_process.readAll());
}

std::optional<QJsonValue> ChromiumProcess::evaluate(const QString &expression, int timeoutMs)
{
    // The browser may stop an idle worker and start it again: a closed session is opened anew.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!m_worker.isOpen() && !connectWorker(timeoutMs))
            return std::nullopt;
        if (std::optional<QJsonValue> value = m_worker.evaluate(expression, timeoutMs))
            return value;
        m_lastError = m_worker.lastError();
        // With the session still open the script itself gave no value, and sending it again could
        // repeat its effects.
        if (m_worker.isOpen())
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QList<ShownWindow>> ChromiumProcess::windows()
{
    // pendingUrl comes first so that a tab still on its way shows the address it is going to;
    // status tells whether it has arrived.
    return windowsFrom(evaluate(QStringLiteral(
        "chrome.windows.getAll({populate: true, windowTypes: ['normal']}).then(ws => ws.map(w => ({"
        "id: w.id, focused: w.focused, tabs: w.tabs.map(t => ({id: t.id, url: t.pendingUrl || t.url,"
        " title: t.title, status: t.status, pinned: t.pinned, discarded: t.discarded, active: t.active}))})))")));
}

std::optional<QJsonValue> ChromiumProcess::stored(const QString &key)
{
    // A key that is not stored gives a JSON null, while nullopt means that the script did not run
    // through.
    return evaluate(QStringLiteral("chrome.storage.local.get(%1).then(s => s[%1] ?? null)").arg(literal(key)));
}

QString ChromiumProcess::extensionPage(const QString &path)
{
    return QStringLiteral("chrome-extension://") + QLatin1String(extensionId) + QLatin1Char('/') + path;
}

std::optional<int> ChromiumProcess::openTab(int windowId, const QString &url)
{
    // The address is filled in last, so a percent sequence in it, such as %20, is not taken for a
    // placeholder.
    const std::optional<QJsonValue> id
        = evaluate(QStringLiteral("chrome.tabs.create({windowId: %1, url: %2, active: true}).then(t => t.id)")
                       .arg(windowId)
                       .arg(literal(url)));
    if (!id || !id->isDouble())
        return std::nullopt;
    return id->toInt();
}

bool ChromiumProcess::navigate(int tabId, const QString &url)
{
    // The promise resolves when the tab takes the new address, not when the page has loaded;
    // callers wait for that themselves.
    const std::optional<QJsonValue> done
        = evaluate(QStringLiteral("chrome.tabs.update(%1, {url: %2}).then(() => true)").arg(tabId).arg(literal(url)));
    return done && done->toBool();
}

} // namespace QuorvelTest
