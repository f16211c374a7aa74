// What the window shows when the keyring says no: the closed library in place of the library and
// the error banner of a held save, each with "Повторить", which Return presses once focused.

#include "RefusingKeyring.h"
#include "ShellFixture.h"

#include "ui/shell/ClosedLibraryView.h"
#include "ui/shell/MainShellView.h"
#include "ui/shell/MenuBarContent.h"
#include "ui/shell/ShellNotices.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// Runs the main shell over a keyring that refuses until told otherwise, once with a saved library
// that cannot be opened and once with a save that cannot be written. The constructor chooses a
// data folder by name and marks onboarding complete; start() then builds the store and the shell
// and loads the library, so a test writes its saved library between the two. The fixture shares
// the keyring with the repository, so clearing refuses lets the next retry through. The shell is
// declared after the store it was built on and is therefore destroyed first.
struct KeyringShell : ShellFixture {
    std::shared_ptr<RefusingKeyring> keyring = std::make_shared<RefusingKeyring>();
    std::unique_ptr<AppStore> store;
    std::unique_ptr<MainShellView> shell;

    explicit KeyringShell(const char *home)
    {
        // A run of its own: keys and refusals are remembered per application folder.
        qputenv("XDG_DATA_HOME", QFile::encodeName(homeDirectory() + u'/' + QLatin1String(home)));
        completeOnboarding();
    }
    void start()
    {
        store = harness.make(repositoryAsking(keyring));
        shell = std::make_unique<MainShellView>(*store, harness.preferences, harness.clock);
        theme.attach(shell.get());
        shell->resize(1240, 820);
        shell->show();
        // Comes last, so that the shell is already on screen and has to follow the load as it
        // happens.
        store->bootstrap();
    }
};

// A failed ASSERT here leaves only this helper; the caller carries on and fails at its own next
// check.
void pressReturnOn(QAbstractButton *button)
{
    button->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(button->window()));
    button->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(button->hasFocus());
    QTest::keyClick(button, Qt::Key_Return);
}

} // namespace

TEST(KeyringNotices, AClosedLibraryShowsWhyAndOpensOnRetry)
{
    KeyringShell fixture("closed");
    writeSealedState(twoModeLibrary(fixture.harness.clock.now(), QStringLiteral("Сохранённый")));
    fixture.start();
    ASSERT_EQ(fixture.shell->state(), MainShellView::State::closed);
    ClosedLibraryView *closed = fixture.shell->closedView();
    EXPECT_TRUE(closed->isVisible());
    EXPECT_EQ(closed->textLabel()->text(), QStringLiteral("Библиотека не открыта: связка ключей заблокирована"));
    EXPECT_EQ(closed->detailLabel()->text(), KeyStoreError(KeyStoreError::userCanceled).description());
    // Nor does the tray's menu show the first-run library held in its place.
    MenuBarContent tray(*fixture.store, fixture.harness.preferences, {});
    // Nobody opens the menu in this test, so its items are built by a direct call.
    tray.rebuild();
    QStringList items;
    for (const QAction *action : tray.menu()->actions())
        items.append(action->text());
    EXPECT_EQ(items.front(), closed->textLabel()->text());
    EXPECT_FALSE(items.contains(fixture.store->state().modes.front().name));

    // Cleared before the key press, or the retry would be refused like the first attempt.
    fixture.keyring->refuses = false;
    pressReturnOn(closed->retryButton());
    ASSERT_TRUE(waitUntil([&] { return fixture.shell->state() == MainShellView::State::working; }));
    EXPECT_FALSE(closed->isVisible());
    // This name was written to disk before the start, so it shows that the saved library has
    // replaced the first-run one.
    EXPECT_EQ(fixture.store->state().modes.front().name, QStringLiteral("Сохранённый"));
    fixture.store->waitForPendingSaves();
}

TEST(KeyringNotices, AHeldSaveOffersRetryInTheBannerUntilItIsWritten)
{
    KeyringShell fixture("held");
    fixture.start(); // a first run: nothing asked until the first save
    fixture.store->checkpoint();
    fixture.store->changeState(
        [](PersistedState &library) { library.modes.front().name = QStringLiteral("Черновик"); });
    // The change above is only in memory; this save is the one the keyring refuses.
    fixture.store->persist();
    fixture.store->waitForPendingSaves();
    ErrorBanner *banner = fixture.shell->errorBanner();
    // The save has ended, but the banner may need the event loop before it shows.
    ASSERT_TRUE(waitUntil([&] { return banner->isVisible(); }));
    EXPECT_EQ(banner->textLabel()->text(), KeyStoreError(KeyStoreError::userCanceled).description());
    EXPECT_TRUE(banner->retryButton()->isVisible());

    fixture.keyring->refuses = false;
    pressReturnOn(banner->retryButton());
    fixture.store->waitForPendingSaves();
    EXPECT_TRUE(fixture.store->lastError().isEmpty());
    EXPECT_FALSE(banner->retryButton()->isVisible());
    // Read back from disk: the retry wrote the change made before the refusal, with no second
    // persist() from the test.
    EXPECT_EQ(readStateFile().modes.front().name, QStringLiteral("Черновик"));
}
