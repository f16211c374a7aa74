/*
 * Covers a switch that fails because the browser shows a different address from the planned one.
 * The first test hands SwitchPlan a plan and a window as JSON and checks which shown address it
 * picks for the missing page. The second plays the browser's side with scripted answers and
 * follows the whole round: failed switch, offer, kept address, undo and a switch that succeeds.
 */
#include "ConnectedStore.h"

#include "core/switching/SwitchPlan.h"

#include "connectors/BrowserAdapterError.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// Builds just the two parts of a plan these rows vary: the pages in order, and the global
// addresses, which by default are none.
QJsonObject planOf(const QStringList &urls, const QStringList &globals = {})
{
    QJsonArray tabs;
    for (const QString &url : urls)
        tabs.append(QJsonObject { { "url", url } });
    return QJsonObject { { "tabs", tabs }, { "sourceGlobalURLs", QJsonArray::fromStringList(globals) } };
}

// The order of the addresses is the order of the tabs, which matters because a replacement is
// looked for by place.
QJsonArray windowOf(const QStringList &urls)
{
    QJsonArray rows;
    for (const QString &url : urls)
        rows.append(QJsonObject { { "url", url } });
    return rows;
}

} // namespace

TEST(SwitchPlanShownAddress, FindsWhatTheWindowShowsInPlaceOfAPlannedPage)
{
    const QString a = QStringLiteral("https://a.example/");
    const QString sub = QStringLiteral("https://b.example/sub");
    const QString mail = QStringLiteral("https://mail.example/");
    struct Row {
        const char *name;
        QStringList planned;
        QStringList globals;
        QStringList shown;
        std::optional<QString> found;
    };
    // In the second row a and mail appear on both sides, which leaves the login page standing
    // where sub was planned. In the third, mail is global and drops out, so c.example takes the
    // place of sub. A page found anywhere in the window is not missing, even when the order is
    // swapped.
    const Row rows[] = {
        { "a trailing slash added", { a, sub }, {}, { a, sub + "/" }, sub + "/" },
        { "another site, same place", { a, sub, mail }, {}, { a, "https://login.example/?next=sub", mail },
            QStringLiteral("https://login.example/?next=sub") },
        { "global tabs set aside", { sub }, { mail }, { mail, "https://c.example/" },
            QStringLiteral("https://c.example/") },
        { "an error page is no address to keep", { a, sub }, {}, { a, "chrome-error://chromewebdata/" }, std::nullopt },
        { "the page is there", { a, sub }, {}, { sub, a }, std::nullopt },
        { "nothing left in its place", { a, sub }, {}, { a }, std::nullopt },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SwitchPlan::shownInPlaceOf(planOf(row.planned, row.globals), windowOf(row.shown), sub), row.found);
    }
    // A window value that is not an array gives no address instead of failing.
    EXPECT_EQ(SwitchPlan::shownInPlaceOf(planOf({ sub }), QJsonValue(3), sub), std::nullopt);
}

// A page that redirects fails every switch to its mode; the failure offers to keep the address the
// browser ended at, an ordinary edit after which the switch goes through.
TEST(AppStoreSwitchFailure, KeepingTheRedirectedAddressLetsTheNextSwitchMatch)
{
    ConnectedStore connected(extensionHello("chrome", chromeAgent));
    AppStore &store = *connected.store;
    // A copy, so target keeps the ids and the first address while the store's own library changes
    // below.
    const PersistedState before = store.state();
    const WorkMode &target = before.modes[1];
    const QString stored = target.tabs[0].url;
    // One added slash is enough to make the addresses differ.
    const QString shown = stored + "/";
    // Runs one switch to its end: the browser reports address for the target's only tab, and
    // matches decides whether verification passes. It returns once the store is no longer
    // switching, so the checks after it see the final state.
    const auto switchWith = [&](const QString &address, bool matches) {
        store.switchModeFromBrowserToolbar(target.id);
        serve(*connected.host, connected.harness.clock,
            { { applyPlan,
                  Answer::ok({ { "transactionID", "T1" },
                      { "targetSnapshot", QJsonArray { snapshotRow(address, "21", true) } } }) },
                { verify, Answer::ok({ { "matches", matches } }) } },
            [&] { return !store.isSwitchingBrowser(); });
    };

    switchWith(shown, false);
    EXPECT_EQ(store.lastError(), BrowserAdapterError::verificationFailed(stored).description());
    ASSERT_TRUE(store.addressOffer());
    // The offer carries both ids and both addresses, enough to find the tab later and tell whether
    // it still has the address that failed.
    EXPECT_EQ(*store.addressOffer(), (AppStore::AddressOffer { target.id, target.tabs[0].id, stored, shown }));

    store.keepShownAddress();
    EXPECT_TRUE(store.lastError().isEmpty());
    EXPECT_FALSE(store.addressOffer());
    EXPECT_EQ(store.toast(), QStringLiteral("Адрес вкладки заменён: переключите режим ещё раз"));
    EXPECT_EQ(readStateFile().modes[1].tabs[0].url, shown);
    // The tab keeps its id: its address is edited, the tab is not replaced by a new one.
    EXPECT_EQ(readStateFile().modes[1].tabs[0].id, target.tabs[0].id);
    // Keeping the address is a single undo step, and taking it back restores the stored address
    // for the next round.
    store.undo();
    EXPECT_EQ(readStateFile().modes[1].tabs[0].url, stored);

    // Again, and this time the tab is edited before the offer is taken: the user's edit stands.
    switchWith(shown, false);
    ASSERT_TRUE(store.addressOffer());
    // The offer still names the stored address, but the tab no longer has it, so taking the offer
    // must change nothing.
    WorkMode edited = store.state().modes[1];
    edited.tabs[0].url = QStringLiteral("https://elsewhere.example/");
    store.updateMode(edited);
    store.keepShownAddress();
    // Comparing only the start lets the check hold with or without a closing slash.
    EXPECT_TRUE(store.state().modes[1].tabs[0].url.startsWith(QStringLiteral("https://elsewhere.example")));
    EXPECT_EQ(store.toast(), QStringLiteral("Вкладка уже изменена: адрес не заменён"));
    // The declined offer left no step of its own, so this undo removes the user's edit and the tab
    // has the stored address again.
    store.undo();

    // The last round keeps the shown address without an undo, so the next switch plans the very
    // address the browser reports. Only then does the target become the active mode on disk.
    switchWith(shown, false);
    store.keepShownAddress();
    switchWith(shown, true);
    EXPECT_EQ(readStateFile().activeModeID, target.id);
    EXPECT_EQ(readStateFile().modes[1].tabs[0].url, shown);
}
