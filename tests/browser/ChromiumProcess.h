#pragma once

#include "DevToolsClient.h"

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

namespace QuorvelTest {

// A tab as the browser shows it. A page still loading shows the address it is loading.
struct ShownTab {
    int id = 0;
    QString url;
    QString title;
    // "loading" or "complete"
    QString status;
    bool pinned = false;
    bool discarded = false;
    bool active = false;
};

struct ShownWindow {
    int id = 0;
    bool focused = false;
    QList<ShownTab> tabs;

    QStringList urls() const;
    std::optional<ShownTab> activeTab() const;
};

// Chromium with the connector extension and one profile, the one the test's XDG_CONFIG_HOME gives
// (where the application's installer writes the native host manifest), on the test's private X11
// desktop. It runs with windows rather than headless: a headless browser opens one page per
// start and hands no second start over to the first, which "chromium --new-window <pages>" needs.
// The same command line serves the browser the test starts and the one the application starts
// through the "chromium" wrapper on its PATH; either is then read and driven through DevTools,
// in the extension's service worker, as a user would act: opening and navigating tabs.
class ChromiumProcess {
public:
    static constexpr char extensionId[] = "imhmigbbfnibdobedaklnnjhlfcpjhmn";

    // The browser program on PATH, empty when none is installed.
    static QString installedProgram();
    // The unpacked extension: beside the build's bin/, else in the source tree. Empty when absent.
    static QString extensionFolder();
    // $XDG_CONFIG_HOME/chromium
    static QString profileFolder();
    // The switches every start uses; pages under .test resolve to the loopback, nothing else resolves.
    static QStringList switches();

    // A shell script standing in for "chromium" on the application's PATH: "--version" as the real
    // one answers it, any other start as switches() with the given arguments. With exitStatus set,
    // every start other than "--version" writes a line to its error output and exits with it,
    // leaving a line in <path>.started.
    static bool writeWrapper(const QString &path, std::optional<int> exitStatus = std::nullopt);

    ChromiumProcess() = default;
    ~ChromiumProcess();
    ChromiumProcess(const ChromiumProcess &) = delete;
    ChromiumProcess &operator=(const ChromiumProcess &) = delete;

    // Starts the browser on display showing urls and waits for DevTools and the extension's worker.
    bool start(const QString &display, const QStringList &urls, int timeoutMs = 30000);
    // Takes charge of a browser someone else started with this profile (the wrapper), once its
    // DevTools endpoint and the extension's worker are up.
    bool attach(int timeoutMs = 30000);
    // Ends the browser: quit (SIGTERM) or crash (SIGKILL), and waits until it is gone.
    void quit();
    void crash();
    bool isRunning() const;

    // The normal windows, or nothing when the browser does not answer.
    std::optional<QList<ShownWindow>> windows();
    // How many switches the extension holds open (journaled, neither committed nor rolled back).
    std::optional<int> openTransactions();
    // Opens a tab in the window as the user would (at the end, active); its id.
    std::optional<int> openTab(int windowId, const QString &url);
    bool navigate(int tabId, const QString &url);
    // Runs a script in the extension's worker.
    std::optional<QJsonValue> evaluate(const QString &expression, int timeoutMs = 15000);

    const QString &lastError() const { return m_lastError; }
    // What the browser wrote to its error output (only for a browser this object started).
    QString errorOutput();

private:
    bool waitForEndpoint(int timeoutMs);
    bool connectWorker(int timeoutMs);
    void signal(int number);

    QProcess m_process;
    QMetaObject::Connection m_reading;
    // A browser that another process started: its process id, read from the profile's lock.
    qint64 m_attachedPid = 0;
    quint16 m_port = 0;
    DevToolsClient m_worker;
    QString m_lastError;
    QByteArray m_errors;
};

} // namespace QuorvelTest
