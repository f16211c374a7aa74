#include "platform/Preferences.h"
#include "platform/PreferencesFile.h"
#include "platform/XdgPaths.h"

#include "FileMode.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSignalSpy>
#include <QTimer>

#include <functional>
#include <variant>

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

// Instances in one process share what this process wrote; one over a copy reads only what
// reached the disk, as another process would.
QString copyOfFile()
{
    const QString copy = QFileInfo(iniPath()).absolutePath() + QStringLiteral("/copy.conf");
    QFile::remove(copy);
    if (QFile::exists(iniPath())) {
        EXPECT_TRUE(QFile::copy(iniPath(), copy));
    }
    return copy;
}

// What another process reads from the file now.
std::optional<QString> onDisk(const QString &key)
{
    return Preferences(copyOfFile()).textValue(key);
}

// Runs the event loop until the condition holds, for at most ten seconds.
bool eventually(const std::function<bool()> &condition)
{
    QDeadlineTimer deadline(10000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace

// Every key of the table: what it reads as when absent, when unreadable, and what a stored read
// reports for each.
using AnyKey
    = std::variant<PreferenceKey<bool>, PreferenceKey<qint64>, PreferenceKey<double>, PreferenceKey<QStringView>>;

const AnyKey everyKey[] = {
    PreferenceKeys::toolbarEnabled,
    PreferenceKeys::toolbarCompact,
    PreferenceKeys::toolbarPinned,
    PreferenceKeys::toolbarShowInFullscreen,
    PreferenceKeys::toolbarHapticFeedback,
    PreferenceKeys::toolbarSoundFeedback,
    PreferenceKeys::memoryAutoSleep,
    PreferenceKeys::confirmAutomaticSwitches,
    PreferenceKeys::autoDetectBrowser,
    PreferenceKeys::inboxRemindersEnabled,
    PreferenceKeys::iCloudSyncEnabled,
    PreferenceKeys::managementPaused,
    PreferenceKeys::toolbarOpacity,
    PreferenceKeys::toolbarScale,
    PreferenceKeys::toolbarRevealDistance,
    PreferenceKeys::toolbarRevealDelay,
    PreferenceKeys::toolbarHideDelay,
    PreferenceKeys::toolbarSpringiness,
    PreferenceKeys::toolbarAnimationDuration,
    PreferenceKeys::toolbarTravelDistance,
    PreferenceKeys::memoryBatteryMinutes,
    PreferenceKeys::memoryACMinutes,
    PreferenceKeys::contextReminderMinutes,
    PreferenceKeys::onboardingVersion,
    PreferenceKeys::onboardingDraftSchema,
    PreferenceKeys::appearanceMode,
    PreferenceKeys::interfaceDensity,
    PreferenceKeys::motionStyle,
    PreferenceKeys::selectedDestination,
    PreferenceKeys::pendingIntentModeID,
    PreferenceKeys::syncDeviceID,
};

TEST(Preferences, EveryKeyReadsItsDefaultWhenAbsentAndWhenUnreadableAsItsTypeSays)
{
    const QList<std::pair<const char *, QVariant>> expected = {
        { "toolbarEnabled", true },
        { "toolbarCompact", false },
        { "toolbarPinned", false },
        { "toolbarShowInFullscreen", true },
        { "toolbarHapticFeedback", false },
        { "toolbarSoundFeedback", false },
        { "memoryAutoSleep", true },
        { "confirmAutomaticSwitches", true },
        { "autoDetectBrowser", true },
        { "inboxRemindersEnabled", false },
        { "iCloudSyncEnabled", false },
        { "managementPaused", false },
        { "toolbarOpacity", 0.96 },
        { "toolbarScale", 1.0 },
        { "toolbarRevealDistance", 30.0 },
        { "toolbarRevealDelay", 0.04 },
        { "toolbarHideDelay", 0.42 },
        { "toolbarSpringiness", 0.45 },
        { "toolbarAnimationDuration", 0.3 },
        { "toolbarTravelDistance", 14.0 },
        { "memoryBatteryMinutes", 15LL },
        { "memoryACMinutes", 60LL },
        { "contextReminderMinutes", 0LL },
        { "onboardingVersion", 0LL },
        { "onboardingDraftSchema", 0LL },
        { "appearanceMode", QStringLiteral("System") },
        { "interfaceDensity", QStringLiteral("comfortable") },
        { "motionStyle", QStringLiteral("Balanced") },
        { "selectedDestination", QStringLiteral("home") },
        { "pendingIntentModeID", QString() },
        { "syncDeviceID", QString() },
    };
    ASSERT_EQ(std::size(everyKey), size_t(expected.size()));

    Preferences preferences;
    for (int round = 0; round < 3; ++round) {
        // Round 0: nothing stored. Rounds 1 and 2: text no number or Boolean reads as, and the two
        // texts QString::toDouble takes for numbers although no setting can hold them.
        const QString garbage = round == 1 ? QStringLiteral("yes please")
            : round == 2                   ? QStringLiteral("nan")
                                           : QString();
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const QString name = QString::fromLatin1(expected[i].first);
            if (round > 0)
                preferences.setText(name, round == 2 && i % 2 ? QStringLiteral("-inf") : garbage);
            std::visit(
                [&](const auto &key) {
                    ASSERT_EQ(key.key(), name);
                    using Value = std::decay_t<decltype(key.defaultValue)>;
                    if constexpr (std::is_same_v<Value, QStringView>) {
                        // Text is never unreadable: it comes back as stored.
                        const auto stored = preferences.stored(key);
                        EXPECT_EQ(stored.isPresent(), round > 0) << expected[i].first;
                        EXPECT_EQ(preferences.value(key), round > 0 ? stored.value : expected[i].second.toString());
                    } else {
                        // A mistyped integer reads as 0, as a number accessor takes it.
                        const QVariant wanted = std::is_same_v<Value, qint64> && round > 0
                            ? QVariant::fromValue(qint64(0))
                            : expected[i].second;
                        EXPECT_EQ(QVariant::fromValue(preferences.value(key)), wanted) << expected[i].first;
                        using State = typename StoredPreference<Value>::State;
                        EXPECT_EQ(preferences.stored(key).state, round == 0 ? State::absent : State::unreadable)
                            << expected[i].first << " round " << round;
                    }
                },
                everyKey[i]);
        }
    }
}

TEST(Preferences, ReadingDoesNotCreateTheFile)
{
    Preferences preferences;
    for (const AnyKey &key : everyKey)
        std::visit([&](const auto &k) { (void)preferences.value(k); }, key);
    EXPECT_FALSE(QFile::exists(iniPath()));
}

TEST(Preferences, DoublesRoundTripAndAreNeverClamped)
{
    Preferences preferences;
    const double values[] = { 0.0, -3.5, 0.65, 1e6, 5e-324 };
    for (double value : values) {
        preferences.setValue(PreferenceKeys::toolbarOpacity, value);
        ASSERT_TRUE(preferences.flush());
        EXPECT_EQ(Preferences(copyOfFile()).value(PreferenceKeys::toolbarOpacity), value);
        EXPECT_EQ(preferences.stored(PreferenceKeys::toolbarOpacity).toOptional(), std::optional<double>(value));
    }
    // A whole number written by hand is a fine double.
    preferences.setText(QStringLiteral("toolbarScale"), QStringLiteral("1"));
    EXPECT_EQ(preferences.value(PreferenceKeys::toolbarScale), 1.0);
    preferences.remove(PreferenceKeys::toolbarScale);
    EXPECT_EQ(preferences.stored(PreferenceKeys::toolbarScale).state, StoredPreference<double>::State::absent);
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
        { "memoryAutoSleep=0\nmemoryACMinutes=45.5\n", true, 45 },
        { "memoryAutoSleep=False\nmemoryACMinutes=sixty\n", true, 0 },
        { "memoryAutoSleep=\nmemoryACMinutes=\n", true, 0 },
        { "memoryAutoSleep=FALSE\n", true, 60 },
        { "memoryAutoSleep=no\nmemoryACMinutes=99999999999\n", true, 99999999999 },
    };
    for (const Case &c : cases) {
        writeIni(iniPath(), "[General]\n" + c.line);
        EXPECT_EQ(preferences.value(PreferenceKeys::memoryAutoSleep), c.autoSleep) << c.line.constData();
        EXPECT_EQ(preferences.value(PreferenceKeys::memoryACMinutes), c.acMinutes) << c.line.constData();
    }
}

// The minute limits as the memory policy and the context reminder read them: absent is the
// default, a number typed by hand counts by its whole part, and anything else as 0 (the memory
// policy then sleeps after its 5-minute floor), never as the default.
TEST(Preferences, MinuteLimitsReadAsNumbers)
{
    Preferences preferences;
    ASSERT_TRUE(XdgPaths::ensurePrivateDirectory(QFileInfo(iniPath()).absolutePath()));
    struct Case {
        const char *stored; // nullptr: the keys are absent
        qint64 ac;
        qint64 battery;
        qint64 reminder;
    };
    const Case cases[] = {
        { nullptr, 60, 15, 0 },
        { "30", 30, 30, 30 },
        { "-5", -5, -5, -5 },
        { "45.5", 45, 45, 45 },
        { "-0.9", 0, 0, 0 },
        { "1e3", 1000, 1000, 1000 },
        { "sixty", 0, 0, 0 },
        { "", 0, 0, 0 },
        { "true", 0, 0, 0 },
        { "nan", 0, 0, 0 },
        { "1e300", 0, 0, 0 },
    };
    for (qsizetype row = 0; row < qsizetype(std::size(cases)); ++row) {
        const Case &c = cases[row];
        // Each row's file has a size of its own, so a rewrite within one clock tick is seen too.
        QByteArray text = "; " + QByteArray(row, '.') + "\n[General]\n";
        if (c.stored) {
            for (const char *key : { "memoryACMinutes", "memoryBatteryMinutes", "contextReminderMinutes" })
                text += QByteArray(key) + '=' + c.stored + '\n';
        }
        writeIni(iniPath(), text);
        const char *shown = c.stored ? c.stored : "(absent)";
        EXPECT_EQ(preferences.value(PreferenceKeys::memoryACMinutes), c.ac) << shown;
        EXPECT_EQ(preferences.value(PreferenceKeys::memoryBatteryMinutes), c.battery) << shown;
        EXPECT_EQ(preferences.value(PreferenceKeys::contextReminderMinutes), c.reminder) << shown;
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
    ASSERT_TRUE(writer.flush());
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
    ASSERT_TRUE(preferences.flush());
    EXPECT_EQ(modeOf(QFileInfo(iniPath()).absolutePath()), 0700u);
    EXPECT_EQ(modeOf(iniPath()), 0600u);

    // A file an earlier version left readable by others is made owner-only by the next write,
    // also when that write is made on a worker.
    ASSERT_EQ(::chmod(QFile::encodeName(iniPath()).constData(), 0644), 0);
    preferences.setValue(PreferenceKeys::onboardingVersion, 2);
    ASSERT_TRUE(eventually([&] { return preferences.fileWrites() == 2; }));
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
    EXPECT_FALSE(preferences.flush());
    EXPECT_FALSE(preferences.lastWriteSucceeded());
    // The value stays in effect in this process.
    EXPECT_FALSE(preferences.value(PreferenceKeys::memoryAutoSleep));

    // Once the way is clear again, the next write succeeds, says so and takes the earlier one along.
    ASSERT_TRUE(QDir(iniPath()).removeRecursively());
    preferences.setValue(PreferenceKeys::onboardingVersion, 2);
    EXPECT_TRUE(preferences.flush());
    EXPECT_TRUE(preferences.lastWriteSucceeded());
    Preferences fromFile(copyOfFile());
    EXPECT_FALSE(fromFile.value(PreferenceKeys::memoryAutoSleep));
    EXPECT_EQ(fromFile.value(PreferenceKeys::onboardingVersion), 2);
}

// A drag writes a value per step: each is in effect in this process at once, and the file is
// written once for all of them, a moment later, by the event loop.
TEST(Preferences, WritesInARowReachTheFileTogether)
{
    Preferences writer;
    Preferences elsewhereInTheProcess;
    for (int step = 1; step <= 200; ++step) {
        writer.setValue(PreferenceKeys::toolbarOpacity, step / 1000.0);
        EXPECT_EQ(elsewhereInTheProcess.value(PreferenceKeys::toolbarOpacity), step / 1000.0);
    }
    EXPECT_EQ(writer.fileWrites(), 0u);
    EXPECT_EQ(onDisk(QStringLiteral("toolbarOpacity")), std::nullopt);

    ASSERT_TRUE(eventually([&] { return writer.fileWrites() > 0; }));
    EXPECT_EQ(onDisk(QStringLiteral("toolbarOpacity")), u"0.2");
    EXPECT_EQ(writer.fileWrites(), 1u);
    EXPECT_TRUE(writer.lastWriteSucceeded());
}

// Reads keep seeing this process's values while the file is written on a worker, and writes made
// meanwhile follow in a later write instead of being lost.
TEST(Preferences, ReadsAndWritesDuringAWriteOfTheFile)
{
    Preferences preferences;
    preferences.setValue(PreferenceKeys::interfaceDensity, QStringLiteral("compact"));
    ASSERT_TRUE(preferences.flush());
    preferences.remove(PreferenceKeys::toolbarScale);
    for (int step = 1; step <= 60; ++step) {
        preferences.setValue(PreferenceKeys::memoryACMinutes, step);
        if (step % 20 == 0)
            preferences.setValue(PreferenceKeys::toolbarScale, step / 10.0);
        QCoreApplication::processEvents(QEventLoop::AllEvents, step % 7);
        ASSERT_EQ(preferences.value(PreferenceKeys::memoryACMinutes), step);
        ASSERT_EQ(preferences.value(PreferenceKeys::interfaceDensity), u"compact");
        ASSERT_EQ(preferences.stored(PreferenceKeys::toolbarScale).toOptional(),
            step < 20 ? std::nullopt : std::optional<double>(step / 20 * 2.0));
    }
    ASSERT_TRUE(eventually([] { return onDisk(QStringLiteral("memoryACMinutes")) == u"60"; }));
    EXPECT_EQ(onDisk(QStringLiteral("toolbarScale")), u"6");
    EXPECT_EQ(onDisk(QStringLiteral("interfaceDensity")), u"compact");
}

// Nothing written in the last moment before the end is lost: quitting the application and the
// last object over the file going both write it at once.
TEST(Preferences, QuittingOrClosingWritesWhatIsPending)
{
    Preferences preferences;
    preferences.setValue(PreferenceKeys::memoryBatteryMinutes, 25);
    ASSERT_EQ(onDisk(QStringLiteral("memoryBatteryMinutes")), std::nullopt);
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec(); // ends with aboutToQuit
    EXPECT_EQ(onDisk(QStringLiteral("memoryBatteryMinutes")), u"25");

    const QString other = QFileInfo(iniPath()).absolutePath() + QStringLiteral("/other.conf");
    {
        Preferences last(other);
        last.setValue(PreferenceKeys::memoryBatteryMinutes, 30);
    }
    // Nothing of this process holds the file any more: this reads the disk.
    EXPECT_EQ(Preferences(other).value(PreferenceKeys::memoryBatteryMinutes), 30);
}

// Another process (an intent) writes these keys too, so they never wait in this one: a request it
// made after ours would otherwise be overwritten by ours.
TEST(Preferences, KeysOtherProcessesWriteReachTheFileAtOnce)
{
    Preferences preferences;
    preferences.setValue(PreferenceKeys::pendingIntentModeID, QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));
    EXPECT_EQ(onDisk(QStringLiteral("pendingIntentModeID")), u"0F8FAD5B-D9CB-469F-A165-70867728950E");
    preferences.setValue(PreferenceKeys::managementPaused, true);
    EXPECT_EQ(onDisk(QStringLiteral("managementPaused")), u"true");
    preferences.remove(PreferenceKeys::pendingIntentModeID);
    EXPECT_EQ(onDisk(QStringLiteral("pendingIntentModeID")), std::nullopt);
}

// An intent may leave its request while this process writes the file. A read meanwhile sees the
// request, and the write under way, made of what this process changed, leaves it in the file.
TEST(Preferences, WhatAnotherProcessWritesDuringAWriteIsReadAndKept)
{
    const QString modeID = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
    Preferences preferences;
    preferences.setValue(PreferenceKeys::interfaceDensity, QStringLiteral("compact"));
    ASSERT_TRUE(preferences.flush());
    const std::shared_ptr<PreferencesFile> file = PreferencesFile::open(iniPath());

    // The other process holds the file's lock, so this process's write waits for it to finish.
    QLockFile otherWriter(iniPath() + QStringLiteral(".lock"));
    ASSERT_TRUE(otherWriter.lock());
    preferences.setValue(PreferenceKeys::memoryACMinutes, 45);
    ASSERT_TRUE(eventually([&] { return file->isWriting(); }));
    EXPECT_FALSE(preferences.value(PreferenceKeys::managementPaused));
    writeIni(iniPath(),
        "[General]\ninterfaceDensity=compact\nmanagementPaused=true\npendingIntentModeID=" + modeID.toLatin1() + "\n");

    EXPECT_TRUE(preferences.value(PreferenceKeys::managementPaused));
    EXPECT_EQ(preferences.stored(PreferenceKeys::pendingIntentModeID).toOptional(), std::optional<QString>(modeID));
    EXPECT_EQ(preferences.value(PreferenceKeys::memoryACMinutes), 45);
    EXPECT_EQ(preferences.value(PreferenceKeys::interfaceDensity), u"compact");
    EXPECT_TRUE(file->isWriting());

    otherWriter.unlock();
    ASSERT_TRUE(eventually([&] { return !file->isWriting(); }));
    EXPECT_TRUE(preferences.lastWriteSucceeded());
    EXPECT_EQ(onDisk(QStringLiteral("memoryACMinutes")), u"45");
    EXPECT_EQ(onDisk(QStringLiteral("managementPaused")), u"true");
    EXPECT_EQ(onDisk(QStringLiteral("pendingIntentModeID")), modeID);
    EXPECT_EQ(preferences.stored(PreferenceKeys::pendingIntentModeID).toOptional(), std::optional<QString>(modeID));
}
