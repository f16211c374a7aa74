/*
 * Drives an AppStore through outside requests to change mode: an id left in preferences, a deep
 * link and a hot key. A QSignalSpy on modeSwitchRequested shows whether a request got through and
 * with which id. The pending key is also the state of its request: it stays while the request has
 * to wait and is gone once the switch has been asked for. Tests about waiting hold browser
 * discovery behind a semaphore or answer as the extension, so they decide when the store may go
 * on.
 */
#include "ConnectedStore.h"
#include "core/switching/ModeSwitcher.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace Quorvel;
using namespace QuorvelTest;

// A pending intent is acted on once the library is loaded and onboarding is complete, and only
// for a mode that exists; otherwise the key waits.
TEST(AppStoreIntents, APendingIntentWaitsUntilItCanBeCarriedOut)
{
    StoreHarness harness;
    const PersistedState library = twoModeLibrary(harness.clock.now());
    writeSealedState(library);
    const QUuid target = library.modes[1].id;
    const QString upper = formatUuid(target);
    harness.preferences.setValue(PreferenceKeys::pendingIntentModeID, upper);

    auto store = harness.make();
    QSignalSpy switches(store.get(), &AppStore::modeSwitchRequested);
    store->onIntentRequested(); // before the load
    EXPECT_EQ(switches.count(), 0);
    store->bootstrap(); // below onboarding 2
    settleRefreshes(*store);
    EXPECT_EQ(switches.count(), 0);
    EXPECT_TRUE(harness.preferences.contains(QStringLiteral("pendingIntentModeID")));

    harness.preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
    // Two ways to name no mode: text that is no UUID, and a valid id the library does not have.
    // Both stay in place unchanged and are not erased as bad.
    for (const QString &waiting : { QStringLiteral("not-a-uuid"), formatUuid(QUuid::createUuid()) }) {
        harness.preferences.setValue(PreferenceKeys::pendingIntentModeID, waiting);
        store->onIntentRequested();
        EXPECT_EQ(switches.count(), 0);
        EXPECT_EQ(harness.preferences.value(PreferenceKeys::pendingIntentModeID), waiting);
    }

    // The same id in lower case must find the mode, so the stored text is compared as an id and
    // not letter by letter.
    harness.preferences.setValue(PreferenceKeys::pendingIntentModeID, upper.toLower());
    store->onIntentRequested();
    ASSERT_EQ(switches.count(), 1);
    EXPECT_EQ(switches.front().front().value<QUuid>(), target);
    EXPECT_FALSE(harness.preferences.contains(QStringLiteral("pendingIntentModeID")));
}

TEST(AppStoreIntents, TheDeepLinkReappliesTheActiveMode)
{
    StoreHarness harness;
    harness.preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
    auto store = harness.bootstrapped();
    QSignalSpy switches(store.get(), &AppStore::modeSwitchRequested);
    // In turn: another host, another scheme, a link without slashes, where "continue" is the path
    // and the host is empty, and no host at all.
    for (const char *ignored : { "quorvel://other", "https://continue", "quorvel:continue", "quorvel://" })
        store->handleDeepLink(QUrl(QString::fromLatin1(ignored)));
    EXPECT_EQ(switches.count(), 0);
    // QUrl lower-cases scheme and host, so capitals match; the path and query after the host play
    // no part.
    for (const char *accepted : { "quorvel://continue", "QUORVEL://CONTINUE/path?x=1" })
        store->handleDeepLink(QUrl(QString::fromLatin1(accepted)));
    ASSERT_EQ(switches.count(), 2);
    EXPECT_EQ(switches.back().front().value<QUuid>(), store->state().activeModeID);
}

TEST(AppStoreIntents, HotKeysSwitchToThePressedMode)
{
    StoreHarness harness;
    harness.preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
    auto store = harness.bootstrapped();
    QSignalSpy switches(store.get(), &AppStore::modeSwitchRequested);
    ASSERT_TRUE(harness.hotKeys.action);
    const QUuid mode = store->state().modes.front().id;
    harness.hotKeys.action(mode);
    ASSERT_EQ(switches.count(), 1);
    EXPECT_EQ(switches.front().front().value<QUuid>(), mode);
    // The action outlives the store harmlessly.
    auto action = harness.hotKeys.action;
    // The copied action runs after its store is destroyed, so it must not reach the store through
    // a bare reference. Nothing is expected of the call but that it returns.
    store.reset();
    action(mode);
}

// Start-up refreshes the browsers twice (at construction and in bootstrap), and both answers may
// arrive before the event loop runs: a pending intent is carried out once, when the browsers are
// known.
TEST(AppStoreIntents, AStartWithAPendingIntentSurvivesTheBrowsersAnsweringTwice)
{
    StoreHarness harness;
    harness.preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
    const PersistedState library = twoModeLibrary(harness.clock.now());
    writeSealedState(library);
    harness.preferences.setValue(PreferenceKeys::pendingIntentModeID, formatUuid(library.modes[1].id));
    harness.discoveryGate = std::make_shared<QSemaphore>();
    auto store = harness.make();
    QSignalSpy switches(store.get(), &AppStore::modeSwitchRequested);
    store->bootstrap();
    emit store->connectionsRefreshed();
    emit store->connectionsRefreshed();
    settle();
    EXPECT_EQ(switches.count(), 0) << "carried out before the browsers were known";

    // One permit for each of the two refreshes; with a single one the second would stay waiting.
    harness.discoveryGate->release(2);
    settleRefreshes(*store);
    settle();
    ASSERT_EQ(switches.count(), 1);
    EXPECT_EQ(switches.front().front().value<QUuid>(), library.modes[1].id);
    EXPECT_FALSE(harness.preferences.contains(QStringLiteral("pendingIntentModeID")));
}

// A request that waits for the browsers to be known ends quietly when the store goes first.
TEST(AppStoreIntents, ARequestWaitingForTheBrowsersEndsWithTheStore)
{
    StoreHarness harness;
    harness.preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
    harness.discoveryGate = std::make_shared<QSemaphore>();
    auto store = harness.make();
    store->bootstrap();
    store->handleDeepLink(QUrl(QStringLiteral("quorvel://continue")));
    // No turn of the event loop comes between this and the reset, so answers queued for the store
    // are left for settle to run when it is gone.
    harness.discoveryGate->release(2);
    store.reset();
    settle();
}

// An intent that comes while a switch runs waits for it, then is carried out.
TEST(AppStoreIntents, AnIntentDuringASwitchIsCarriedOutWhenTheSwitchEnds)
{
    ConnectedStore connected(extensionHello("chrome", chromeAgent));
    AppStore &store = *connected.store;
    Preferences &preferences = connected.harness.preferences;
    const PersistedState before = store.state();
    const auto pending = [&] { return preferences.contains(QStringLiteral("pendingIntentModeID")); };

    store.switcher().switchTo(before.modes[1].id);
    bool asked = false;
    // Answers the extension until the condition holds. The flag asked keeps it from ending before
    // the intent exists, and pending() from ending between the two switches, when isSwitching()
    // can already be false.
    const auto served = serve(
        *connected.host, connected.harness.clock, { { "browser.verify", Answer::ok({ { "matches", true } }) } },
        [&] { return asked && !store.switcher().isSwitching() && !pending(); },
        [&](const QString &method, Answers &) {
            // Each switch sends a plan, but only the first one plants the intent; planting it
            // again during the second would ask for the same mode once more.
            if (method != "browser.applyPlan" || asked)
                return;
            asked = true;
            preferences.setValue(PreferenceKeys::pendingIntentModeID, formatUuid(before.modes[0].id));
            store.onIntentRequested();
            EXPECT_TRUE(pending()) << "the request was taken while another switch ran";
        });

    QStringList targets;
    for (const ServedRequest &request : served) {
        if (request.method == "browser.applyPlan")
            targets.append(request.params.value("modeID").toString());
    }
    // The order shows that the running switch went on to modes[1] and only then did the waiting
    // intent lead back to modes[0].
    EXPECT_EQ(targets, QStringList({ formatUuid(before.modes[1].id), formatUuid(before.modes[0].id) }));
    EXPECT_EQ(readStateFile().activeModeID, before.modes[0].id);
}
