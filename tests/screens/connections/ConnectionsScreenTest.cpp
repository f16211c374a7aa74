/*
 * Checks the browser cards as a user meets them: which browsers can be chosen or connected, and
 * how the pills and buttons follow the selection, the installer and the extension. Most of the
 * tests put a single fake browser on PATH and let the real discovery find it, while those about
 * Safari and the extension's hello use the plain fixture. Each test acts through a button, a key
 * or the scripted extension, then compares the cards with the store. Where discovery has to catch
 * up, settleRefreshes comes before the assertions; the check of an immediate change leaves it out
 * on purpose.
 */
#include "ConnectionsFixture.h"
#include "ScopedEnvironment.h"

#include "connectors/BrowserDiscoveryService.h"
#include "connectors/ChromeConnectorInstaller.h"
#include "platform/ProgramVersionProbe.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// The shebang is added here, so body holds only shell lines. The owner's execute permission is
// what lets the file be run as a program.
QString writeExecutable(const QString &folder, const QString &name, const QByteArray &body)
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("#!/bin/sh\n" + body);
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// Only a fake "chromium" on PATH, found by the real discovery; the connector installer has its
// host program but no extension folder to show.
struct ChromiumOnly : ConnectionsScreen {
    // Must stay declared above path, whose initializer reads this folder's name; members are
    // initialized in the order of declaration.
    QTemporaryDir bin;
    QTemporaryDir resources;
    // Replaces PATH with the one temporary folder, so browsers really installed on the machine
    // running the tests are not found through it.
    ScopedEnvironment path { "PATH", QFile::encodeName(bin.path()) };
    ProgramVersionProbe probe { std::chrono::seconds(60) };
    QString hostProgram;

    ChromiumOnly()
    {
        writeExecutable(bin.path(), QStringLiteral("chromium"), "echo 'Chromium 131.0.6778.85 built on Debian 12.8'\n");
        hostProgram = writeExecutable(resources.path(), QStringLiteral("QuorvelNativeHost"), "exit 0\n");
        // Chrome is selected although it is not on PATH, which gives the tests a selected browser
        // that is not installed beside an installed one that is not selected.
        open(BrowserKind::chrome, [this](AppStoreServices &services) {
            services.discoverBrowsers
                = [this](BrowserKind selected) { return BrowserDiscoveryService(&probe).discover(selected); };
            ChromeConnectorInstaller::Environment environment;
            environment.hostExecutable = hostProgram;
            environment.resourcesDirectory = resources.path();
            services.installerEnvironment = environment;
        });
    }
};

} // namespace

// Two properties cross here: Chromium is installed but not selected, Chrome is selected but not
// installed, and the other three are neither.
TEST(ConnectionsScreen, OnlyTheInstalledBrowserCanBeUsedOrConnected)
{
    ChromiumOnly screen;
    const QList<BrowserKind> kinds { BrowserKind::chrome, BrowserKind::brave, BrowserKind::edge, BrowserKind::chromium,
        BrowserKind::firefox };
    EXPECT_EQ(shown<SurfaceCard>(screen.view.get()).size(), 5 + 1); // and the diagnostics card
    for (const BrowserKind kind : kinds) {
        SCOPED_TRACE(displayName(kind).toStdString());
        QWidget *card = screen.card(kind);
        ASSERT_NE(card, nullptr);
        const bool chromium = kind == BrowserKind::chromium;
        // The fake program prints "Chromium 131.0.6778.85 built on Debian 12.8"; the card has to
        // take the first version and leave out the 12.8 of the system.
        EXPECT_TRUE(
            showsText(card, chromium ? QStringLiteral("Версия 131.0.6778.85") : QStringLiteral("Не найден в PATH")));
        EXPECT_EQ(buttonsTitled(card, QStringLiteral("Подключить…")).size(), chromium ? 1 : 0);
        // The selected card's button reads "Выбран" and the others' read "Использовать", so the
        // title to look for depends on the card. Each card has exactly one of them, and it is
        // enabled for Chromium alone.
        const QString useTitle
            = kind == BrowserKind::chrome ? QStringLiteral("Выбран") : QStringLiteral("Использовать");
        const auto use = buttonsTitled(card, useTitle);
        ASSERT_EQ(use.size(), 1);
        EXPECT_EQ(use.front()->isEnabled(), chromium);
        // The selected card has one pill more than the others, the one that reads "Выбран".
        EXPECT_EQ(pillTitles(card).size(), kind == BrowserKind::chrome ? 3 : 2);
    }
}

// Safari stays in the model and in stored libraries, but Linux has no Safari to list or to follow:
// not even a library that selected it brings its card back.
TEST(ConnectionsScreen, SafariIsNeitherListedNorNamed)
{
    for (const BrowserKind selected : { BrowserKind::chrome, BrowserKind::safari }) {
        SCOPED_TRACE(displayName(selected).toStdString());
        ConnectionsScreen screen;
        screen.open(selected);
        EXPECT_EQ(screen.card(BrowserKind::safari), nullptr);
        EXPECT_NE(screen.card(BrowserKind::firefox), nullptr);
        EXPECT_TRUE(showsText(screen.view.get(),
            QStringLiteral("Quorvel управляет вкладками Firefox и браузеров Chromium через своё расширение: подключите "
                           "его в браузере, которым пользуетесь.")));
        for (const QString &text : texts(screen.view.get()))
            EXPECT_FALSE(text.contains(QStringLiteral("Apple Events"))) << text.toStdString();
    }
}

// The selection is checked in the cards, the store and the state file right after the click, with
// nothing settled in between. A change that waited for discovery, or reached the disk later, would
// fail here.
TEST(ConnectionsScreen, UseMovesTheSelectionAtOnceAndUndoMovesItBack)
{
    ChromiumOnly screen;
    buttonsTitled(screen.card(BrowserKind::chromium), QStringLiteral("Использовать")).front()->click();
    // Same pass: before any discovery answered.
    EXPECT_TRUE(pillTitles(screen.card(BrowserKind::chromium)).contains(QStringLiteral("Выбран")));
    EXPECT_FALSE(pillTitles(screen.card(BrowserKind::chrome)).contains(QStringLiteral("Выбран")));
    EXPECT_EQ(buttonsTitled(screen.card(BrowserKind::chrome), QStringLiteral("Использовать")).size(), 1);
    EXPECT_EQ(screen.store->state().selectedBrowser, BrowserKind::chromium);
    EXPECT_EQ(readStateFile().selectedBrowser, BrowserKind::chromium);
    // Choosing a browser is silent: the moved pill is the only sign, and no toast covers it.
    EXPECT_TRUE(screen.store->toast().isEmpty());

    screen.store->undo();
    settleRefreshes(*screen.store);
    EXPECT_EQ(screen.store->state().selectedBrowser, BrowserKind::chrome);
    EXPECT_TRUE(pillTitles(screen.card(BrowserKind::chrome)).contains(QStringLiteral("Выбран")));
    EXPECT_EQ(buttonsTitled(screen.card(BrowserKind::chromium), QStringLiteral("Использовать")).size(), 1);
}

// Cards follow the connections in place: choosing a browser from the keyboard leaves the keyboard
// in its card (the button, now "Выбран" and off, hands it to the next control), and the cards
// whose browser did not change keep their buttons.
TEST(ConnectionsScreen, KeyboardFocusStaysInTheCardsWhenTheSelectionMoves)
{
    ChromiumOnly screen;
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.view.get()));
    // The pointer turns null if the card is rebuilt and its button deleted, which is how the end
    // of the test tells an update in place from a redraw.
    QPointer<QuorvelButton> firefoxUse
        = buttonsTitled(screen.card(BrowserKind::firefox), QStringLiteral("Использовать")).front();
    QuorvelButton *use = buttonsTitled(screen.card(BrowserKind::chromium), QStringLiteral("Использовать")).front();
    // Focus is set on the button first because the space key presses it only as the focused
    // control, and the test is about where focus goes from there.
    use->setFocus(Qt::TabFocusReason);
    QTest::keyClick(use, Qt::Key_Space);
    settleRefreshes(*screen.store);
    ASSERT_EQ(screen.store->state().selectedBrowser, BrowserKind::chromium);
    EXPECT_EQ(QApplication::focusWidget(),
        buttonsTitled(screen.card(BrowserKind::chromium), QStringLiteral("Подключить…")).value(0));
    ASSERT_FALSE(firefoxUse.isNull());
    EXPECT_TRUE(firefoxUse->isVisible());
}

// The manifest is written even though the installation ends in an error: the host program exists,
// but the resources folder has no extension to show. So the host pill turns ready while the store
// reports extensionMissing, and the toast repeats the same text.
TEST(ConnectionsScreen, ConnectWritesTheManifestAndShowsTheInstallersError)
{
    ChromiumOnly screen;
    // Guards the starting point, since the "готов" pill checked below proves something only if the
    // manifest was not there before the click.
    EXPECT_TRUE(pillTitles(screen.card(BrowserKind::chromium)).contains(QStringLiteral("Нативный хост не найден")));
    buttonsTitled(screen.card(BrowserKind::chromium), QStringLiteral("Подключить…")).front()->click();
    settleRefreshes(*screen.store);
    EXPECT_TRUE(QFile::exists(ChromeConnectorInstaller::manifestPath(BrowserKind::chromium)));
    EXPECT_TRUE(pillTitles(screen.card(BrowserKind::chromium)).contains(QStringLiteral("Нативный хост готов")));
    EXPECT_EQ(
        screen.store->lastError(), ConnectorInstallError(ConnectorInstallError::Kind::extensionMissing).description());
    EXPECT_EQ(screen.store->toast(), screen.store->lastError());
}

// The extension's hello reaches the cards and the diagnostics rows with no action on the screen.
TEST(ConnectionsScreen, TheExtensionsHelloTurnsPillsAndRowsReady)
{
    ConnectionsScreen screen;
    screen.open(BrowserKind::chrome);
    EXPECT_TRUE(pillTitles(screen.card(BrowserKind::chrome)).contains(QStringLiteral("Расширение не в сети")));
    // Before the hello only the first of the four rows is ready; the other three wait for the
    // extension, and the self-test stays off with them.
    EXPECT_EQ(pillTitles(screen.diagnostics()),
        (QStringList { QStringLiteral("Готово"), QStringLiteral("Требует внимания"), QStringLiteral("Требует внимания"),
            QStringLiteral("Требует внимания") }));
    EXPECT_FALSE(screen.diagnostics()->selfTestButton()->isEnabled());

    screen.connectExtension(extensionHello("chrome", chromeAgent));
    const QStringList chrome = pillTitles(screen.card(BrowserKind::chrome));
    EXPECT_TRUE(chrome.contains(QStringLiteral("Нативный хост готов")));
    EXPECT_TRUE(chrome.contains(QStringLiteral("Расширение подключено")));
    // A connected browser has nothing left to connect, so its button disappears instead of being
    // disabled.
    EXPECT_EQ(buttonsTitled(screen.card(BrowserKind::chrome), QStringLiteral("Подключить…")).size(), 0);
    EXPECT_EQ(pillTitles(screen.diagnostics()),
        (QStringList {
            QStringLiteral("Готово"), QStringLiteral("Готово"), QStringLiteral("Готово"), QStringLiteral("Готово") }));
    EXPECT_TRUE(showsText(screen.diagnostics(), QStringLiteral("Версия 0.3.0")));
    EXPECT_TRUE(screen.diagnostics()->selfTestButton()->isEnabled());
}
