#include "platform/XdgPaths.h"
#include "FileMode.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

using namespace Quorvel;
using QuorvelTest::modeOf;

namespace {

class ScopedEnvironment {
public:
    ScopedEnvironment(const char *name, const QByteArray &value)
        : m_name(name)
        , m_old(qgetenv(name))
        , m_had(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    QByteArray m_old;
    bool m_had;
};

} // namespace

TEST(XdgPaths, FollowsTheEnvironmentAndIgnoresRelativeValues)
{
    const QString home = qEnvironmentVariable("HOME");
    EXPECT_EQ(XdgPaths::applicationDataDirectory(), home + u"/.local/share/Quorvel");
    EXPECT_EQ(XdgPaths::preferencesFile(), home + u"/.config/Quorvel/Quorvel.conf");

    {
        ScopedEnvironment data("XDG_DATA_HOME", "relative/data");
        ScopedEnvironment config("XDG_CONFIG_HOME", "");
        EXPECT_EQ(XdgPaths::dataHome(), home + u"/.local/share");
        EXPECT_EQ(XdgPaths::configHome(), home + u"/.config");
    }
    {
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
    ASSERT_EQ(::chmod(QFile::encodeName(loose).constData(), 0755), 0);
    ASSERT_TRUE(XdgPaths::ensurePrivateDirectory(loose));
    EXPECT_EQ(modeOf(loose), 0700u);

    QFile file(XdgPaths::home() + u"/plain-file");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(XdgPaths::ensurePrivateDirectory(file.fileName()));
}
