#include "platform/Preferences.h"
#include "platform/XdgPaths.h"

#include "FileMode.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <sys/stat.h>

using namespace Quorvel;
using QuorvelTest::modeOf;

namespace {

void writeIni(const QString &path, const QByteArray &text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

QString iniPath()
{
    return XdgPaths::preferencesFile();
}

// Instances in one process share what QSettings holds of a file; one over a copy reads only what
// reached the disk, as another process would.
QString copyOfFile()
{
    const QString copy = QFileInfo(iniPath()).absolutePath() + QStringLiteral("/copy.conf");
    QFile::remove(copy);
    EXPECT_TRUE(QFile::copy(iniPath(), copy));
    return copy;
}

} // namespace

TEST(Preferences, AbsentKeysReadAsTheSettingsDefaults)
{
    Preferences preferences;
    EXPECT_TRUE(preferences.value(PreferenceKeys::memoryAutoSleep));
    EXPECT_EQ(preferences.value(PreferenceKeys::memoryACMinutes), 60);
    EXPECT_EQ(preferences.value(PreferenceKeys::memoryBatteryMinutes), 15);
    EXPECT_EQ(preferences.value(PreferenceKeys::contextReminderMinutes), 0);
    EXPECT_TRUE(preferences.value(PreferenceKeys::confirmAutomaticSwitches));
    EXPECT_TRUE(preferences.value(PreferenceKeys::autoDetectBrowser));
    EXPECT_EQ(preferences.value(PreferenceKeys::onboardingVersion), 0);
    EXPECT_FALSE(preferences.value(PreferenceKeys::managementPaused));
    EXPECT_EQ(preferences.value(PreferenceKeys::selectedDestination), u"home");
    EXPECT_FALSE(QFile::exists(iniPath())) << "reading must not create the file";
}

// The INI file holds text only; values written by another process (or by hand) come back typed,
// and a value of the wrong type reads as the default, so "only an explicit false" holds.
TEST(Preferences, TextOnDiskReadsWithTheKeysType)
{
    Preferences preferences;
    ASSERT_TRUE(XdgPaths::ensurePrivateDirectory(QFileInfo(iniPath()).absolutePath()));

    struct Case {
        QByteArray line;
        bool autoSleep;
        qint64 acMinutes;
    };
    const Case cases[] = {
        { "memoryAutoSleep=false\nmemoryACMinutes=45\n", false, 45 },
        { "memoryAutoSleep=true\nmemoryACMinutes=-5\n", true, -5 },
        { "memoryAutoSleep=0\nmemoryACMinutes=45.5\n", true, 60 },
        { "memoryAutoSleep=False\nmemoryACMinutes=sixty\n", true, 60 },
        { "memoryAutoSleep=\nmemoryACMinutes=\n", true, 60 },
        { "memoryAutoSleep=no\nmemoryACMinutes=99999999999\n", true, 99999999999 },
    };
    for (const Case &c : cases) {
        writeIni(iniPath(), "[General]\n" + c.line);
        EXPECT_EQ(preferences.value(PreferenceKeys::memoryAutoSleep), c.autoSleep) << c.line.constData();
        EXPECT_EQ(preferences.value(PreferenceKeys::memoryACMinutes), c.acMinutes) << c.line.constData();
    }
}

TEST(Preferences, WritesReadBackTypedInThisAndAnotherInstance)
{
    Preferences writer;
    QSignalSpy changes(&writer, &Preferences::valueChanged);
    writer.setValue(PreferenceKeys::confirmAutomaticSwitches, false);
    writer.setValue(PreferenceKeys::onboardingVersion, 2);
    writer.setValue(PreferenceKeys::pendingIntentModeID, QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));
    writer.setText(QStringLiteral("browserWindow.chrome.0F8FAD5B-D9CB-469F-A165-70867728950E"), QStringLiteral("1234"));
    EXPECT_TRUE(writer.lastWriteSucceeded());

    ASSERT_EQ(changes.count(), 4);
    EXPECT_EQ(changes.at(0).at(0).toString(), u"confirmAutomaticSwitches");
    EXPECT_EQ(changes.at(3).at(0).toString(), u"browserWindow.chrome.0F8FAD5B-D9CB-469F-A165-70867728950E");

    Preferences reader;
    EXPECT_FALSE(reader.value(PreferenceKeys::confirmAutomaticSwitches));
    EXPECT_EQ(reader.value(PreferenceKeys::onboardingVersion), 2);
    EXPECT_EQ(reader.value(PreferenceKeys::pendingIntentModeID), u"0F8FAD5B-D9CB-469F-A165-70867728950E");
    EXPECT_EQ(reader.textValue(QStringLiteral("browserWindow.chrome.0F8FAD5B-D9CB-469F-A165-70867728950E")),
        std::optional<QString>(QStringLiteral("1234")));

    // A change made through one instance is seen by the other at its next read.
    reader.setValue(PreferenceKeys::onboardingVersion, 0);
    EXPECT_EQ(writer.value(PreferenceKeys::onboardingVersion), 0);

    writer.remove(QStringLiteral("browserWindow.chrome.0F8FAD5B-D9CB-469F-A165-70867728950E"));
    EXPECT_FALSE(reader.contains(QStringLiteral("browserWindow.chrome.0F8FAD5B-D9CB-469F-A165-70867728950E")));
    EXPECT_EQ(changes.count(), 5);
}

// This process keeps what it wrote in its own type, another process reads the file's text: both
// must read every value alike (here the other process is an instance over a copy of the file).
TEST(Preferences, ValuesReadAlikeInTheWritingProcessAndFromTheFile)
{
    Preferences writer;
    writer.setBool(QStringLiteral("flag"), true);
    writer.setInteger(QStringLiteral("count"), -5);
    writer.setDouble(QStringLiteral("whole"), 2.0);
    writer.setDouble(QStringLiteral("ratio"), 0.25);
    writer.setText(QStringLiteral("word"), QStringLiteral("false"));
    writer.setText(QStringLiteral("list"), QStringLiteral("a, b"));
    Preferences fromFile(copyOfFile());

    for (const char *name : { "flag", "count", "whole", "ratio", "word", "list", "absent" }) {
        SCOPED_TRACE(name);
        const QString key = QString::fromLatin1(name);
        EXPECT_EQ(writer.textValue(key), fromFile.textValue(key));
        EXPECT_EQ(writer.boolValue(key), fromFile.boolValue(key));
        EXPECT_EQ(writer.integerValue(key), fromFile.integerValue(key));
        EXPECT_EQ(writer.doubleValue(key), fromFile.doubleValue(key));
    }
    EXPECT_EQ(writer.textValue(QStringLiteral("flag")), std::optional<QString>(QStringLiteral("true")));
    EXPECT_EQ(writer.integerValue(QStringLiteral("whole")), std::optional<qint64>(2));
    EXPECT_EQ(writer.boolValue(QStringLiteral("word")), std::optional<bool>(false));
    EXPECT_EQ(writer.textValue(QStringLiteral("list")), std::optional<QString>(QStringLiteral("a, b")));
}

TEST(Preferences, FileAndFolderAreOwnerOnly)
{
    // With no umask to help, the file is still created for its owner alone.
    const mode_t previousMask = ::umask(0);
    Preferences preferences;
    preferences.setValue(PreferenceKeys::memoryAutoSleep, false);
    EXPECT_EQ(modeOf(QFileInfo(iniPath()).absolutePath()), 0700u);
    EXPECT_EQ(modeOf(iniPath()), 0600u);

    // A file an earlier version left readable by others is made owner-only by the next write.
    ASSERT_EQ(::chmod(QFile::encodeName(iniPath()).constData(), 0644), 0);
    preferences.setValue(PreferenceKeys::onboardingVersion, 2);
    EXPECT_EQ(modeOf(iniPath()), 0600u);
    EXPECT_EQ(Preferences(copyOfFile()).value(PreferenceKeys::onboardingVersion), 2);
    ::umask(previousMask);
}

TEST(Preferences, AnUnwritableFileIsReported)
{
    // A folder where the file should be makes every sync fail.
    ASSERT_TRUE(XdgPaths::ensurePrivateDirectory(iniPath()));
    Preferences preferences;
    preferences.setValue(PreferenceKeys::memoryAutoSleep, false);
    EXPECT_FALSE(preferences.lastWriteSucceeded());

    // Once the way is clear again, the next write succeeds, says so and takes the earlier one along.
    ASSERT_TRUE(QDir(iniPath()).removeRecursively());
    preferences.setValue(PreferenceKeys::onboardingVersion, 2);
    EXPECT_TRUE(preferences.lastWriteSucceeded());
    Preferences fromFile(copyOfFile());
    EXPECT_FALSE(fromFile.value(PreferenceKeys::memoryAutoSleep));
    EXPECT_EQ(fromFile.value(PreferenceKeys::onboardingVersion), 2);
}
