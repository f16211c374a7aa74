/*
 * Checks where the application's folders and files are placed from the environment, and how two
 * kinds of folder are prepared. The paths fall back to defaults under the home directory, except
 * the runtime directory, which has none. A private directory is created or has its mode tightened,
 * whereas an own directory is created when missing but otherwise only judged, with a separate
 * answer for each reason to refuse. The cases work on real files below the home directory and read
 * the modes back from disk.
 */
#include "platform/XdgPaths.h"
#include "FileMode.h"
#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace Quorvel;
using QuorvelTest::modeOf;
using QuorvelTest::ScopedEnvironment;

TEST(XdgPaths, FollowsTheEnvironmentAndIgnoresRelativeValues)
{
    // The two expectations below need XDG_DATA_HOME and XDG_CONFIG_HOME to leave the defaults in
    // force when the test starts.
    const QString home = qEnvironmentVariable("HOME");
    EXPECT_EQ(XdgPaths::applicationDataDirectory(), home + u"/.local/share/Quorvel");
    EXPECT_EQ(XdgPaths::preferencesFile(), home + u"/.config/Quorvel/Quorvel.conf");

    {
        // A relative value and an empty one are the two ways a set variable still counts as unset.
        ScopedEnvironment data("XDG_DATA_HOME", "relative/data");
        ScopedEnvironment config("XDG_CONFIG_HOME", "");
        EXPECT_EQ(XdgPaths::dataHome(), home + u"/.local/share");
        EXPECT_EQ(XdgPaths::configHome(), home + u"/.config");
    }
    {
        // The trailing slash must not double: "/srv/data/" gives "/srv/data/Quorvel", not
        // "/srv/data//Quorvel".
        ScopedEnvironment data("XDG_DATA_HOME", "/srv/data/");
        EXPECT_EQ(XdgPaths::applicationDataDirectory(), u"/srv/data/Quorvel");
    }
    {
        ScopedEnvironment runtime("XDG_RUNTIME_DIR", "");
        EXPECT_TRUE(XdgPaths::runtimeDirectory().isEmpty());
    }
}

TEST(XdgPaths, PrivateDirectoryIsCreatedOrTightenedTo0700)
{
    const QString fresh = XdgPaths::applicationDataDirectory() + u"/keys";
    ASSERT_TRUE(XdgPaths::ensurePrivateDirectory(fresh));
    EXPECT_EQ(modeOf(fresh), 0700u);

    const QString loose = XdgPaths::home() + u"/loose";
    ASSERT_TRUE(QDir().mkpath(loose));
    // The mode is set outright because the one mkpath() leaves depends on the umask; under 077 the
    // folder would already be 0700 and nothing would be tightened.
    ASSERT_EQ(::chmod(QFile::encodeName(loose).constData(), 0755), 0);
    ASSERT_TRUE(XdgPaths::ensurePrivateDirectory(loose));
    EXPECT_EQ(modeOf(loose), 0700u);

    QFile file(XdgPaths::home() + u"/plain-file");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A plain file at the path is a failure; it is not replaced by a folder.
    EXPECT_FALSE(XdgPaths::ensurePrivateDirectory(file.fileName()));
}

// A folder for sockets and locks is taken only as it is: never through a link, never another
// account's or one others can reach, and never repaired into shape.
TEST(XdgPaths, OwnDirectoryIsRefusedUnlessPlainlyTheUsersAlone)
{
    using Own = XdgPaths::OwnDirectory;
    const QString root = XdgPaths::home() + QStringLiteral("/own");
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/target")));
    // The target itself is made owner-only, so the row that links to it can be refused only for
    // being a link.
    ASSERT_TRUE(QFile::setPermissions(
        root + QStringLiteral("/target"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QFile plain(root + QStringLiteral("/file"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // Making a folder of another account takes root (as in CI).
    const bool isRoot = ::geteuid() == 0;

    // mkdir() has its mode cut by the umask: 0750 under 077 would become 0700 and no longer be
    // open to the group. The chmod() after it sets the exact bits.
    const auto made = [](const QString &path, mode_t mode) {
        ::mkdir(QFile::encodeName(path).constData(), mode);
        ::chmod(QFile::encodeName(path).constData(), mode);
        return path;
    };
    // Each row sets up a fresh name and gives the path to ask for.
    const struct {
        const char *name;
        std::function<QString(const QString &)> prepare;
        Own expected;
        bool needsRoot = false;
    } rows[] = {
        { "missing: made owner-only", [](const QString &fresh) { return fresh; }, Own::usable },
        { "missing under missing parents",
            [](const QString &fresh) -> QString { return fresh + QStringLiteral("/a/b"); }, Own::usable },
        { "beneath a file", [&](const QString &) -> QString { return plain.fileName() + QStringLiteral("/run"); },
            Own::cannotCreate },
        { "a file in its place",
            [&](const QString &fresh) {
                QFile::copy(plain.fileName(), fresh);
                return fresh;
            },
            Own::notADirectory },
        { "a link to a folder of one's own",
            [&](const QString &fresh) {
                QFile::link(root + QStringLiteral("/target"), fresh);
                return fresh;
            },
            Own::link },
        { "a dangling link",
            [&](const QString &fresh) {
                // The link is made although its target does not exist. A check that follows links
                // would take this path for a missing one, so the expected answer proves that the
                // link itself is looked at.
                QFile::link(root + QStringLiteral("/nowhere"), fresh);
                return fresh;
            },
            Own::link },
        { "open to the group", [&](const QString &fresh) { return made(fresh, 0750); }, Own::openToOthers },
        { "another account's",
            [&](const QString &fresh) {
                // Owner-only first, so that the owner is the one thing wrong with this folder.
                made(fresh, 0700);
                EXPECT_EQ(::chown(QFile::encodeName(fresh).constData(), 65534, 65534), 0);
                return fresh;
            },
            Own::foreignOwner, true },
    };
    int index = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        if (row.needsRoot && !isRoot)
            continue;
        // The counter gives each row that runs its own name (case0, case1 and so on), so no row
        // meets what an earlier one left behind.
        const QString path = row.prepare(root + QStringLiteral("/case%1").arg(index++));
        EXPECT_EQ(XdgPaths::ensureOwnDirectory(path), row.expected);
        if (row.expected == Own::usable) {
            EXPECT_EQ(modeOf(path), 0700u);
        }
        // The refusal must leave the mode alone: tightening the folder to 0700 would hide that
        // others could already have been inside.
        if (row.expected == Own::openToOthers) {
            EXPECT_EQ(modeOf(path), 0750u) << "left as it was";
        }
    }
}
