/*
 * Runs the connections view over a store restored from a library written to disk, with a scripted
 * host in place of the native messaging side. A test calls open first, which writes the library,
 * starts the store and shows the view; connectExtension can only follow, because it takes its
 * token and port from the bridge of that store. Cards and pills are looked up among the shown
 * widgets at each call, so assertions see the screen as it is then.
 */
#pragma once

// The connections screen over a real store whose bridge listens, with a scripted native host and
// extension the test connects when it wants to.

#include "ConnectedStore.h"
#include "FeatureScreens.h"

#include "connectors/NativeMessagingBridge.h"
#include "core/switching/ModeSwitcher.h"
#include "ui/design/Pills.h"
#include "ui/screens/connections/ConnectionsView.h"
#include "ui/screens/connections/ConnectorDiagnosticsCard.h"

#include <QJsonDocument>

namespace QuorvelTest {

struct ConnectionsScreen : ScreenFixture {
    std::unique_ptr<ConnectionsView> view;
    std::unique_ptr<ScriptedHost> host;

    // After onboarding, so the bridge listens; discovery answers from the harness's table unless
    // the test gives another before calling.
    void open(BrowserKind selected, std::function<void(AppStoreServices &)> adjust = {})
    {
        harness.preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
        PersistedState library = twoModeLibrary(harness.clock.now());
        library.selectedBrowser = selected;
        writeSealedState(library);
        // The harness objects are filled in first, so adjust can replace or add services while the
        // launcher and the clock stay the ones the test inspects afterwards.
        if (adjust) {
            AppStoreServices services;
            services.preferences = &harness.preferences;
            services.clock = &harness.clock;
            services.hotKeys = &harness.hotKeys;
            services.launcher = &harness.launcher;
            services.windowSystem = &harness.windows;
            adjust(services);
            store = std::make_unique<AppStore>(std::move(services));
            store->bootstrap();
        } else {
            store = harness.bootstrapped();
        }
        settleRefreshes(*store);
        view = show(std::make_unique<ConnectionsView>(store->libraryState(), store->browserConnections()));
    }

    // The host connects and the extension answers the handshake with hello.
    void connectExtension(const QJsonObject &hello)
    {
        const QString token
            = QJsonDocument::fromJson(readFile(store->bridge().configurationFile())).object().value("token").toString();
        host = std::make_unique<ScriptedHost>(store->bridge().port());
        host->sendHello(token);
        const auto handshake = host->nextRequest();
        // A failed ASSERT leaves only this helper, not the calling test, which goes on with an
        // extension that never answered.
        ASSERT_TRUE(handshake);
        host->reply(handshake->value("id").toString(), hello);
        // A refused hello ends the wait as well as an accepted one; otherwise an incompatible
        // extension would hold it until it ran out.
        waitUntil(
            [&] { return store->bridge().isExtensionConnected() || !store->bridge().compatibilityIssue().isEmpty(); });
        // An accepted extension may be asked for pending transactions, and the empty list gives
        // recovery nothing to restore. After a refusal the limit drops from 10000 to 100.
        if (const auto pending = host->nextRequest(store->bridge().isExtensionConnected() ? 10000 : 100)) {
            if (pending->value("method") == "connector.pendingTransactions")
                host->reply(pending->value("id").toString(), QJsonObject { { "transactions", QJsonArray() } });
        }
        waitUntil([&] { return !store->switcher().isRecovering(); });
        settleRefreshes(*store);
    }

    QWidget *card(BrowserKind kind) const
    {
        // Cards are matched by accessible name, and a browser without a shown card gives null.
        for (SurfaceCard *each : shown<SurfaceCard>(view.get())) {
            if (each->accessibleName() == displayName(kind))
                return each;
        }
        return nullptr;
    }

    ConnectorDiagnosticsCard *diagnostics() const { return view->diagnostics(); }
};

inline QStringList pillTitles(const QWidget *root)
{
    QStringList titles;
    for (const StatusPill *pill : shown<StatusPill>(root))
        titles.append(pill->title());
    return titles;
}

} // namespace QuorvelTest
