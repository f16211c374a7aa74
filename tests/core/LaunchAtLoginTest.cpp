/*
 * Checks the autostart entry from two sides: through the store's toggle, which has to report the
 * outcome of a change as a toast and an error text, and through the bare service, whose answer
 * must follow the desktop file. The steps of the long case build on one another, since the entry
 * or error that one step leaves is what the next starts from. The update case stands apart and
 * compares the status text before and after a manual check with no channel configured.
 */
#include "StoreHarness.h"

#include "core/services/LaunchAtLoginService.h"
#include "core/services/LaunchAtLoginToggle.h"
#include "core/services/UpdateService.h"
#include "platform/AtomicFile.h"
#include "platform/AutostartEntry.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace Quorvel;
using namespace QuorvelTest;

// Each change reports what it came to, and the toggle always shows what the desktop holds.
TEST(LaunchAtLogin, TheAutostartEntryComesAndGoesWithTheToggle)
{
    // The space in the folder name is what makes the quoting of the Exec line visible below.
    LaunchAtLoginService service(QStringLiteral("/opt/Quorvel dir/bin/Quorvel"));
    StoreHarness harness;
    AppStoreServices services;
    // The store gets plain pointers, so the harness and the service are declared before it and
    // outlive it.
    services.preferences = &harness.preferences;
    services.clock = &harness.clock;
    services.launchAtLogin = &service;
    services.discoverBrowsers = [](BrowserKind) { return QList<BrowserConnection>(); };
    AppStore store(std::move(services));
    EXPECT_FALSE(store.launchAtLogin().isEnabled());
    const QString entryPath = XdgPaths::configHome() + "/autostart/quorvel.desktop";
    const QString nothingToRemove = FileError(entryPath, ENOENT).description();

    // Never on: there is nothing to remove, and the system's own error says so.
    store.launchAtLogin().setEnabled(false);
    EXPECT_FALSE(store.launchAtLogin().isEnabled());
    EXPECT_EQ(store.lastError(), nothingToRemove);
    EXPECT_EQ(store.toast(), store.lastError());

    // The error of the failed removal is still set here, so the empty text below shows that a
    // success clears it.
    store.launchAtLogin().setEnabled(true);
    EXPECT_TRUE(store.launchAtLogin().isEnabled());
    EXPECT_EQ(store.toast(), QStringLiteral("Quorvel будет запускаться при входе"));
    EXPECT_TRUE(store.lastError().isEmpty());
    const QByteArray entry = readFile(entryPath);
    EXPECT_TRUE(entry.contains("Exec=\"/opt/Quorvel dir/bin/Quorvel\"\n")) << entry.constData();
    EXPECT_TRUE(entry.contains("X-GNOME-Autostart-enabled=true"));

    store.launchAtLogin().setEnabled(false);
    EXPECT_FALSE(store.launchAtLogin().isEnabled());
    EXPECT_EQ(store.toast(), QStringLiteral("Запуск при входе отключён"));
    EXPECT_TRUE(store.lastError().isEmpty());
    store.launchAtLogin().setEnabled(false);
    EXPECT_EQ(store.lastError(), nothingToRemove);

    // Switched off in the desktop's own settings, the entry is still there to remove.
    service.setEnabled(true);
    // The service wrote the entry behind the store's back. With the hidden mark it counts as off
    // while the file still exists, so switching off must remove the file and not stop at "already
    // off".
    QFile hidden(entryPath);
    ASSERT_TRUE(hidden.open(QIODevice::Append));
    hidden.write("Hidden=true\n");
    hidden.close();
    store.launchAtLogin().setEnabled(false);
    EXPECT_EQ(store.toast(), QStringLiteral("Запуск при входе отключён"));
    EXPECT_TRUE(store.lastError().isEmpty());
    EXPECT_FALSE(QFile::exists(entryPath));

    // A file where the autostart folder belongs (permissions stop nothing for root).
    QDir(XdgPaths::configHome() + "/autostart").removeRecursively();
    QFile blocker(XdgPaths::configHome() + "/autostart");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A folder cannot be made where a file has its name. The toggle has to stay off, and the error
    // is advice to the user, unlike the system's wording after a failed removal.
    store.launchAtLogin().setEnabled(true);
    EXPECT_FALSE(store.launchAtLogin().isEnabled());
    EXPECT_EQ(store.lastError(),
        QStringLiteral("Для запуска при входе разрешите Quorvel запись в папку автозапуска и повторите попытку."));
    EXPECT_EQ(store.toast(), store.lastError());
}

TEST(LaunchAtLogin, AnEntryHiddenByTheUserIsOff)
{
    LaunchAtLoginService service(QStringLiteral("/usr/bin/Quorvel"));
    service.setEnabled(true);
    EXPECT_TRUE(service.isEnabled());
    QFile file(AutostartEntry::path(LaunchAtLoginService::fileName()));
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("Hidden=true\n");
    file.close();
    // The same object answered true before the line was appended, so the answer has to come from
    // the file and not from a remembered switch.
    EXPECT_FALSE(service.isEnabled());
}

TEST(UpdateService, WithoutAnUpdateChannelAManualCheckSaysSo)
{
    UpdateService updates;
    EXPECT_FALSE(updates.isConfigured());
    EXPECT_EQ(updates.statusText(), QStringLiteral("Канал обновлений будет доступен в подписанной release-сборке."));
    updates.checkForUpdates();
    EXPECT_EQ(updates.statusText(), QStringLiteral("В этой сборке не задан подписанный appcast."));
}
