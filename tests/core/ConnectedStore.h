#pragma once

// A store after onboarding whose bridge has a scripted host with an extension behind it, and a
// scripted extension that answers the store's requests by method.

#include "NativeTestPeer.h"
#include "StoreHarness.h"

#include "connectors/NativeMessagingBridge.h"
#include "core/connections/StoreConnections.h"
#include "core/switching/ModeSwitcher.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace QuorvelTest {

using namespace Quorvel;

// The extension's methods, as the store's requests must spell them.
inline const QString applyPlan = QStringLiteral("browser.applyPlan");
inline const QString verify = QStringLiteral("browser.verify");
inline const QString commit = QStringLiteral("browser.commitTransaction");
inline const QString rollback = QStringLiteral("browser.rollback");
inline const QString policy = QStringLiteral("browser.configurePolicy");

// A tab as the browser reports it in a window's snapshot.
inline QJsonObject snapshotRow(const QString &url, const QString &nativeID, bool active = false)
{
    return QJsonObject { { "url", url }, { "nativeID", nativeID }, { "title", "Страница" }, { "pinned", false },
        { "discarded", false }, { "active", active } };
}

inline const QString chromeAgent = QStringLiteral(
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/131.0.0.0 Safari/537.36");

inline QJsonObject extensionHello(const char *kind, const QString &agent)
{
    QJsonObject hello { { "protocolVersion", 2 }, { "extensionVersion", "0.4.0" }, { "browser", agent } };
    if (kind)
        hello.insert("browserKind", kind);
    return hello;
}

// A scripted host connects to the store's bridge with an extension behind it saying hello, and
// answers the store's first question (the transactions left open: none).
inline std::unique_ptr<ScriptedHost> connectScriptedHost(AppStore &store, const QJsonObject &extensionHello)
{
    const QString token
        = QJsonDocument::fromJson(readFile(store.bridge().configurationFile())).object().value("token").toString();
    auto host = std::make_unique<ScriptedHost>(store.bridge().port());
    host->sendHello(token);
    const auto handshake = host->nextRequest();
    EXPECT_TRUE(handshake);
    if (!handshake)
        return host;
    host->reply(handshake->value("id").toString(), extensionHello);
    EXPECT_TRUE(waitUntil([&] { return store.bridge().isExtensionConnected(); }));
    // The store asks at once for transactions a previous run left open.
    const auto pending = host->nextRequest();
    EXPECT_TRUE(pending && pending->value("method") == "connector.pendingTransactions");
    if (pending)
        host->reply(pending->value("id").toString(), QJsonObject { { "transactions", QJsonArray() } });
    EXPECT_TRUE(waitUntil([&] { return !store.switcher().isRecovering(); }));
    settleRefreshes(store);
    return host;
}

// A store after onboarding, listening, with an extension connected through the scripted host.
struct ConnectedStore {
    StoreHarness harness;
    std::unique_ptr<AppStore> store;
    std::unique_ptr<ScriptedHost> host;

    explicit ConnectedStore(const QJsonObject &extensionHello, BrowserKind selected = BrowserKind::chrome,
        std::optional<PersistedState> stored = std::nullopt, std::unique_ptr<StateRepository> repository = {},
        WindowSystem *windowSystem = nullptr)
    {
        if (windowSystem)
            harness.windowSystem = windowSystem;
        harness.preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
        PersistedState library = stored ? *stored : twoModeLibrary(harness.clock.now());
        library.selectedBrowser = selected;
        writeSealedState(library);
        store = harness.bootstrapped(std::move(repository));
        connectHost(extensionHello);
    }

    // The extension connects again, as after a restart of the browser or of its worker.
    void reconnect(const QJsonObject &extensionHello)
    {
        host->close();
        EXPECT_TRUE(waitUntil([&] { return !store->bridge().isExtensionConnected(); }));
        connectHost(extensionHello);
    }

    void connectHost(const QJsonObject &extensionHello) { host = connectScriptedHost(*store, extensionHello); }

    BrowserConnection entry(BrowserKind kind) const
    {
        for (const BrowserConnection &connection : store->browserConnections().connections()) {
            if (connection.kind == kind)
                return connection;
        }
        ADD_FAILURE() << "no entry";
        return {};
    }
};

// One request the extension received and how it was answered.
struct ServedRequest {
    QString method;
    QJsonObject params;
};

// What the extension does with a request: a result, a remote error, or no answer at all.
struct Answer {
    enum class Kind { result, error, silence };
    Kind kind = Kind::result;
    QJsonObject result;

    static Answer ok(QJsonObject result = {}) { return { Kind::result, std::move(result) }; }
    static Answer failure() { return { Kind::error, {} }; }
    static Answer none() { return { Kind::silence, {} }; }
};

using Answers = std::map<QString, Answer>;

// Answers requests by method until `done` holds; unknown methods get an empty result. Each
// request is recorded; `beforeAnswer` runs before an answer goes out and may change the answers
// (or the library, while the store waits). A request left unanswered runs into its time-out on the
// clock.
inline QList<ServedRequest> serve(ScriptedHost &host, ManualClock &clock, Answers answers,
    const std::function<bool()> &done,
    const std::function<void(const QString &method, Answers &answers)> &beforeAnswer = {})
{
    QList<ServedRequest> served;
    for (int idle = 0; !done() && idle < 100;) {
        const std::optional<QJsonObject> request = host.nextRequest(50);
        if (!request) {
            ++idle;
            continue;
        }
        const QString method = request->value("method").toString();
        served.append({ method, request->value("params").toObject() });
        if (beforeAnswer)
            beforeAnswer(method, answers);
        const auto found = answers.find(method);
        const Answer answer = found == answers.end() ? Answer::ok() : found->second;
        const QString id = request->value("id").toString();
        if (answer.kind == Answer::Kind::result)
            host.reply(id, answer.result);
        else if (answer.kind == Answer::Kind::error)
            host.send(QJsonObject { { "id", id },
                { "error", QJsonObject { { "code", "BROKEN" }, { "message", "Расширение сломалось" } } } });
        else
            clock.advance(std::chrono::seconds(31));
    }
    return served;
}

// The browser's front window goes into the active mode as the extension reports it.
inline void captureWindow(ConnectedStore &connected, const QJsonArray &rows)
{
    bool finished = false;
    [](AppStore &store, bool &finished) -> QCoro::Task<> {
        co_await store.switcher().captureCurrentBrowserWindow();
        finished = true;
    }(*connected.store, finished);
    serve(*connected.host, connected.harness.clock,
        { { QStringLiteral("browser.adoptFocusedWindow"), Answer::ok({ { "tabs", rows } }) } },
        [&] { return finished; });
}

// The extension reports the active mode's window just as the library holds it, so the present
// connection knows the ids of its tabs; the capture is taken back at once, which leaves the
// library and its undo points as they were.
inline void reportActiveWindow(ConnectedStore &connected)
{
    QJsonArray rows;
    for (const BrowserTab &tab : connected.store->activeMode().tabs) {
        QJsonObject row { { "url", tab.url }, { "title", tab.title }, { "discarded", tab.isSleeping } };
        if (tab.browserNativeID)
            row.insert("nativeID", *tab.browserNativeID);
        rows.append(row);
    }
    captureWindow(connected, rows);
    connected.store->undo();
}

inline QStringList methodsOf(const QList<ServedRequest> &served)
{
    QStringList methods;
    for (const ServedRequest &request : served)
        methods.append(request.method);
    return methods;
}

} // namespace QuorvelTest
