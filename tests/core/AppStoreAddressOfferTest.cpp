#include "ConnectedStore.h"
#include "core/edits/ModeEdits.h"
#include "core/switching/ModeSwitcher.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// A row of a page the switch opened at `requested` that went on to `shown` by itself.
QJsonObject redirectedRow(const QString &requested, const QString &shown, const QString &nativeID, bool active = false)
{
    QJsonObject row = snapshotRow(shown, nativeID, active);
    row.insert("requestedUrl", requested);
    return row;
}

// Switches to the mode; the browser shows its first tabs at the addresses in `shown` (where one
// differs, the page went there by itself) and the rest as stored.
void switchWithRedirects(ConnectedStore &connected, const QUuid &modeID, const QStringList &shown)
{
    AppStore &store = *connected.store;
    store.switcher().switchTo(modeID);
    const WorkMode *mode = nullptr;
    for (const WorkMode &each : store.state().modes) {
        if (each.id == modeID)
            mode = &each;
    }
    QJsonArray rows;
    for (qsizetype at = 0; at < mode->tabs.size(); ++at) {
        const QString url = mode->tabs[at].url;
        const QString id = QString::number(30 + at);
        rows.append(at < shown.size() && shown[at] != url ? redirectedRow(url, shown[at], id, at == 0)
                                                          : snapshotRow(url, id, at == 0));
    }
    serve(*connected.host, connected.harness.clock,
        { { applyPlan, Answer::ok({ { "transactionID", "T1" }, { "targetSnapshot", rows } }) },
            { verify, Answer::ok({ { "matches", true } }) } },
        [&] { return !store.switcher().isSwitching(); });
}

} // namespace

// Pages that redirect do not fail a switch: the library keeps the addresses the user stored, and
// the offer names every tab that ended elsewhere. Taking it is one edit, undone as one, that
// leaves a tab the user changed meanwhile as the user left it.
TEST(AppStoreAddressOffer, RedirectsSwitchAndTheOfferStoresTheFinalAddressesOfUntouchedTabs)
{
    ConnectedStore connected(extensionHello("chrome", chromeAgent));
    AppStore &store = *connected.store;
    WorkMode target = store.state().modes[1];
    ASSERT_GE(target.tabs.size(), 1);
    target.tabs.append(target.tabs[0]);
    target.tabs.back().id = QUuid::createUuid();
    target.tabs.back().url = QStringLiteral("https://start.example/");
    store.modeEdits().update(target);
    target = store.state().modes[1];
    const QString first = target.tabs[0].url;
    const QString second = target.tabs.back().url;
    const QString firstShown = first + "/";
    const QString secondShown = QStringLiteral("https://accounts.example/login?next=start");
    QStringList shown(target.tabs.size() - 1, QString());
    // Only the first and the last tab redirect; the middle ones show what they store.
    shown[0] = firstShown;
    for (qsizetype at = 1; at < shown.size(); ++at)
        shown[at] = target.tabs[at].url;
    shown.append(secondShown);

    switchWithRedirects(connected, target.id, shown);
    EXPECT_TRUE(store.lastError().isEmpty());
    const PersistedState switched = readStateFile();
    EXPECT_EQ(switched.activeModeID, target.id);
    for (qsizetype at = 0; at < target.tabs.size(); ++at) {
        EXPECT_EQ(switched.modes[1].tabs[at].id, target.tabs[at].id);
        EXPECT_EQ(switched.modes[1].tabs[at].url, target.tabs[at].url);
    }
    EXPECT_EQ(switched.modes[1].tabs.back().domain, QStringLiteral("start.example"));
    ASSERT_TRUE(store.addressOffer());
    EXPECT_EQ(*store.addressOffer(),
        (AddressOffer {
            target.id, { { target.tabs[0].id, first, firstShown }, { target.tabs.back().id, second, secondShown } } }));

    // The user edits the second tab before answering: that edit stands.
    WorkMode edited = store.state().modes[1];
    edited.tabs.back().url = QStringLiteral("https://typed.example/");
    store.modeEdits().update(edited);
    const QString typed = store.state().modes[1].tabs.back().url; // as the edit stored it
    store.acceptAddressOffer();
    EXPECT_FALSE(store.addressOffer());
    EXPECT_EQ(store.toast(), QStringLiteral("Новые адреса сохранены: 1 вкладка"));
    const PersistedState accepted = readStateFile();
    EXPECT_EQ(accepted.modes[1].tabs[0].url, firstShown);
    EXPECT_EQ(accepted.modes[1].tabs[0].id, target.tabs[0].id);
    EXPECT_EQ(accepted.modes[1].tabs.back().url, typed);

    store.undo();
    const PersistedState undone = readStateFile();
    EXPECT_EQ(undone.modes[1].tabs[0].url, first);
    EXPECT_EQ(undone.modes[1].tabs.back().url, typed);
    EXPECT_EQ(undone.activeModeID, target.id);

    // Offered again, for tabs that all changed since: nothing is replaced and no step is taken.
    switchWithRedirects(connected, target.id, { firstShown });
    ASSERT_TRUE(store.addressOffer());
    edited = store.state().modes[1];
    edited.tabs[0].url = QStringLiteral("https://other.example/");
    store.modeEdits().update(edited);
    const QString other = store.state().modes[1].tabs[0].url;
    store.acceptAddressOffer();
    EXPECT_EQ(store.toast(), QStringLiteral("Вкладки уже изменены: адреса не заменены"));
    EXPECT_EQ(readStateFile().modes[1].tabs[0].url, other);
    store.undo(); // the edit of the address, not anything of the offer
    EXPECT_EQ(readStateFile().modes[1].tabs[0].url, first);
}

// The offer answers one switch: the next one takes it away, a switch without redirects offers
// nothing, and declining it changes nothing.
TEST(AppStoreAddressOffer, TheOfferGoesWithTheNextSwitch)
{
    ConnectedStore connected(extensionHello("chrome", chromeAgent));
    AppStore &store = *connected.store;
    const WorkMode source = store.state().modes[0];
    const WorkMode target = store.state().modes[1];
    const QString shown = target.tabs[0].url + "/";

    switchWithRedirects(connected, target.id, { shown });
    ASSERT_TRUE(store.addressOffer());
    store.switcher().switchTo(source.id);
    EXPECT_FALSE(store.addressOffer());
    serve(*connected.host, connected.harness.clock, { { verify, Answer::ok({ { "matches", true } }) } },
        [&] { return !store.switcher().isSwitching(); });
    EXPECT_FALSE(store.addressOffer());

    switchWithRedirects(connected, target.id, {});
    EXPECT_EQ(store.state().activeModeID, target.id);
    EXPECT_FALSE(store.addressOffer());

    switchWithRedirects(connected, target.id, { shown });
    ASSERT_TRUE(store.addressOffer());
    const QList<BrowserTab> before = store.state().modes[1].tabs;
    store.dismissAddressOffer();
    EXPECT_FALSE(store.addressOffer());
    EXPECT_EQ(store.state().modes[1].tabs, before);
}
