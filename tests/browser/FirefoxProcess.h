#pragma once

#include "BrowserProcess.h"
#include "WebSocketJsonClient.h"

#include <QProcess>

namespace QuorvelTest {

// Firefox with the connector add-on and one profile in the test's home, headless. The browser
// finds the native host through ~/.mozilla/native-messaging-hosts, where the application's
// installer writes its manifest, and the host it starts inherits the test's home. It is driven
// over WebDriver BiDi: the add-on is installed as a temporary add-on (gone when the browser ends,
// installed again at each start), and the windows and tabs are read and acted on from the
// browser's own privileged side, through the add-on's view of them, so that their ids are the
// ones the connector reports (BiDi itself does not list discarded tabs).
class FirefoxProcess : public BrowserProcess {
public:
    static constexpr char extensionId[] = "connector@quorvel.app";
    // Where every Firefox on the system finds add-ons installed with the system.
    static constexpr char systemExtensionsFolder[]
        = "/usr/share/mozilla/extensions/{ec8030f7-c20a-464f-9b0e-13a3a9e97384}";

    // The browser program on PATH, empty when none is installed.
    static QString installedProgram();
    // The build's Firefox add-on, laid out beside its programs as an installation does.
    static QString extensionFolder();
    static QString profileFolder();

    FirefoxProcess() = default;
    ~FirefoxProcess() override;
    FirefoxProcess(const FirefoxProcess &) = delete;
    FirefoxProcess &operator=(const FirefoxProcess &) = delete;

    // Lines added to the profile's user.js at the next start.
    void setPreferences(const QStringList &lines) { m_preferences = lines; }
    // The next start runs in a private mount namespace with this folder over the system's add-on
    // folder, and installs no temporary add-on: the browser loads what it finds there.
    void setSystemExtensions(const QString &folder) { m_systemExtensions = folder; }

    // The display is not used: the browser runs headless.
    bool start(const QString &display, const QStringList &urls, int timeoutMs = 30000) override;
    bool attach(int timeoutMs = 30000) override;
    void quit() override;
    void crash() override;
    bool isRunning() const override;

    std::optional<QList<ShownWindow>> windows() override;
    std::optional<int> openTab(int windowId, const QString &url) override;
    bool navigate(int tabId, const QString &url) override;
    // Runs a script in a browser window's privileged scope, with `extension` the add-on's
    // parent-side object (undefined while it is not loaded).
    std::optional<QJsonValue> evaluate(const QString &expression, int timeoutMs = 15000) override;
    std::optional<QJsonValue> stored(const QString &key) override;
    QString extensionPage(const QString &path) override;

    QString errorOutput() override;

private:
    bool writeProfile();
    bool connectSession(int timeoutMs);
    std::optional<QString> browserScope();
    void signal(int number);

    QProcess m_process;
    QMetaObject::Connection m_reading;
    QByteArray m_output;
    QStringList m_preferences;
    QString m_systemExtensions;
    WebSocketJsonClient m_session;
    QString m_scope;
};

} // namespace QuorvelTest
