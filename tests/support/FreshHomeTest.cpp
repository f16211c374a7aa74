// The cases of one program share a process; each must still start from an empty home, default
// preferences and no keys, or a case passes or fails by what ran before it.

#include "FileMode.h"
#include "TestEnvironment.h"
#include "platform/Preferences.h"
#include "platform/XdgPaths.h"
#include "storage/KeyStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>

using namespace Quorvel;

namespace {

// The homes of the cases run so far in this process.
QSet<QString> &homesSeen()
{
    static QSet<QString> homes;
    return homes;
}

class FreshHome : public testing::TestWithParam<int> { };

// Every instance does the same: whichever runs second finds what the first left, unless each case
// has a home of its own.
TEST_P(FreshHome, EachCaseStartsWithAnEmptyHomeDefaultPreferencesAndNoKeys)
{
    const QString home = QuorvelTest::homeDirectory();
    ASSERT_FALSE(home.isEmpty());
    EXPECT_FALSE(homesSeen().contains(home));
    for (const QString &earlier : std::as_const(homesSeen()))
        EXPECT_FALSE(QDir(earlier).exists()) << "an earlier case's home was left behind: " << earlier.toStdString();
    homesSeen().insert(home);

    for (const char *name : { "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME" })
        EXPECT_TRUE(qEnvironmentVariable(name).startsWith(home + QLatin1Char('/'))) << name;
    EXPECT_EQ(XdgPaths::runtimeDirectory(), home + QStringLiteral("/runtime"));
    EXPECT_EQ(QuorvelTest::modeOf(XdgPaths::runtimeDirectory()), mode_t(0700));

    EXPECT_FALSE(QFile::exists(XdgPaths::preferencesFile()));
    EXPECT_FALSE(QDir(XdgPaths::applicationDataDirectory()).exists());
    Preferences preferences;
    EXPECT_EQ(preferences.value(PreferenceKeys::toolbarPinned), PreferenceKeys::toolbarPinned.defaultValue);
    preferences.setValue(PreferenceKeys::toolbarPinned, !PreferenceKeys::toolbarPinned.defaultValue);
    ASSERT_TRUE(preferences.lastWriteSucceeded());

    // The process's key store outlives the case; its key files must still land in this home.
    const KeyItem item { QStringLiteral("com.quorvel.test"), QStringLiteral("fresh-home"), false, {} };
    EXPECT_EQ(KeyStore::session().find(item).status, KeyLookup::Status::notFound);
    ASSERT_EQ(KeyStore::session().add(item, QByteArray(32, 'k')).status, KeyAddition::Status::added);
    EXPECT_TRUE(QDir(XdgPaths::applicationDataDirectory()).exists());
}

INSTANTIATE_TEST_SUITE_P(Cases, FreshHome, testing::Range(0, 3));

} // namespace
