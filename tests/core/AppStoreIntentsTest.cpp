#include "StoreHarness.h"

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
    for (const QString &waiting : { QStringLiteral("not-a-uuid"), formatUuid(QUuid::createUuid()) }) {
        harness.preferences.setValue(PreferenceKeys::pendingIntentModeID, waiting);
        store->onIntentRequested();
        EXPECT_EQ(switches.count(), 0);
        EXPECT_EQ(harness.preferences.value(PreferenceKeys::pendingIntentModeID), waiting);
    }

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
    for (const char *ignored : { "quorvel://other", "https://continue", "quorvel:continue", "quorvel://" })
        store->handleDeepLink(QUrl(QString::fromLatin1(ignored)));
    EXPECT_EQ(switches.count(), 0);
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
    store.reset();
    action(mode);
}
