#pragma once

#include "BrowserProcess.h"
#include "DevToolsClient.h"

#include <QProcess>

#include <optional>

namespace QuorvelTest {

// Chromium with the connector extension and one profile, the one the test's XDG_CONFIG_HOME gives
// (where the application's installer writes the native host manifest), on the test's private X11
// desktop. It runs with windows rather than headless: a headless browser opens one page per
// start and hands no second start over to the first, which "chromium --new-window <pages>" needs.
// The same command line serves the browser the test starts and the one the application starts
// through the "chromium" wrapper on its PATH; either is then read and driven through DevTools,
// in the extension's service worker, as a user would act: opening and navigating tabs.
class ChromiumProcess : public BrowserProcess {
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
    ~ChromiumProcess() override;
    ChromiumProcess(const ChromiumProcess &) = delete;
    ChromiumProcess &operator=(const ChromiumProcess &) = delete;

    // Starts the browser on display showing urls and waits for DevTools and the extension's worker.
    bool start(const QString &display, const QStringList &urls, int timeoutMs = 30000) override;
    // Takes charge of a browser someone else started with this profile (the wrapper), once its
    // DevTools endpoint and the extension's worker are up.
    bool attach(int timeoutMs = 30000) override;
    void quit() override;
    void crash() override;
    bool isRunning() const override;

    std::optional<QList<ShownWindow>> windows() override;
    std::optional<int> openTab(int windowId, const QString &url) override;
    bool navigate(int tabId, const QString &url) override;
    // Runs a script in the extension's worker.
    std::optional<QJsonValue> evaluate(const QString &expression, int timeoutMs = 15000) override;
    std::optional<QJsonValue> stored(const QString &key) override;
    QString extensionPage(const QString &path) override;

    QString errorOutput() override;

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
    QByteArray m_errors;
};

} // namespace QuorvelTest
