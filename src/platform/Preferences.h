#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace Quorvel {

// A typed preference: its key in the INI file and the value it reads as when absent. A stored
// Bool, double or text value of the wrong type reads as the default too, so a Bool key whose
// default is true is turned off only by an explicit false. A stored integer that is not a whole
// number reads as a number accessor takes it: a decimal number as its whole part, anything else
// as 0 (never the default). The layer never clamps: readers with a range apply it themselves.
template<typename T> struct PreferenceKey {
    const char *name;
    T defaultValue;
    // Another process writes this key too: each write of it reaches the file at once, so a request
    // the other process writes after ours is never overwritten by ours a moment later, and each
    // read of it sees the file as it is now, also while this process writes the file.
    bool writtenAtOnce = false;

    QString key() const { return QString::fromLatin1(name); }
};

// What the file holds for a key, for readers that treat an unreadable value otherwise than an
// absent one. Text keys are never unreadable.
template<typename T> struct StoredPreference {
    enum class State { absent, present, unreadable };
    State state = State::absent;
    T value {};

    bool isPresent() const { return state == State::present; }
    std::optional<T> toOptional() const { return isPresent() ? std::optional<T>(value) : std::nullopt; }
};

// Every key of the preferences file; nothing else reads a key by its name. Text keys keep what is
// stored; the comment says how readers take it.
namespace PreferenceKeys {
// Floating toolbar.
inline constexpr PreferenceKey<bool> toolbarEnabled { "toolbarEnabled", true };
inline constexpr PreferenceKey<bool> toolbarCompact { "toolbarCompact", false };
inline constexpr PreferenceKey<bool> toolbarPinned { "toolbarPinned", false };
inline constexpr PreferenceKey<bool> toolbarShowInFullscreen { "toolbarShowInFullscreen", true };
inline constexpr PreferenceKey<bool> toolbarHapticFeedback { "toolbarHapticFeedback", false };
inline constexpr PreferenceKey<bool> toolbarSoundFeedback { "toolbarSoundFeedback", false };
inline constexpr PreferenceKey<double> toolbarOpacity { "toolbarOpacity", 0.96 };
inline constexpr PreferenceKey<double> toolbarScale { "toolbarScale", 1.0 };
inline constexpr PreferenceKey<double> toolbarRevealDistance { "toolbarRevealDistance", 30 };
inline constexpr PreferenceKey<double> toolbarRevealDelay { "toolbarRevealDelay", 0.04 };
inline constexpr PreferenceKey<double> toolbarHideDelay { "toolbarHideDelay", 0.42 };
inline constexpr PreferenceKey<double> toolbarSpringiness { "toolbarSpringiness", 0.45 };
// While absent, the toolbar takes the motion style's preset instead (read these two stored).
inline constexpr PreferenceKey<double> toolbarAnimationDuration { "toolbarAnimationDuration", 0.3 };
inline constexpr PreferenceKey<double> toolbarTravelDistance { "toolbarTravelDistance", 14 };

// Memory policy: only an explicit false stops it.
inline constexpr PreferenceKey<bool> memoryAutoSleep { "memoryAutoSleep", true };
// Idle limit in minutes on mains power or an unknown power source. The memory policy raises a
// limit under 5 (a mistyped one reads as 0) to 5.
inline constexpr PreferenceKey<qint64> memoryACMinutes { "memoryACMinutes", 60 };
// Idle limit in minutes on battery.
inline constexpr PreferenceKey<qint64> memoryBatteryMinutes { "memoryBatteryMinutes", 15 };
// Below 1 the context reminder is off.
inline constexpr PreferenceKey<qint64> contextReminderMinutes { "contextReminderMinutes", 0 };
// On: an automation rule is proposed instead of executed.
inline constexpr PreferenceKey<bool> confirmAutomaticSwitches { "confirmAutomaticSwitches", true };
// Only an explicit false keeps the selected browser when another one is detected.
inline constexpr PreferenceKey<bool> autoDetectBrowser { "autoDetectBrowser", true };
inline constexpr PreferenceKey<bool> inboxRemindersEnabled { "inboxRemindersEnabled", false };
inline constexpr PreferenceKey<bool> iCloudSyncEnabled { "iCloudSyncEnabled", false };

// 2 or more: onboarding is complete.
inline constexpr PreferenceKey<qint64> onboardingVersion { "onboardingVersion", 0 };
// Below 2 the onboarding wizard discards its saved draft.
inline constexpr PreferenceKey<qint64> onboardingDraftSchema { "onboardingDraftSchema", 0 };

// Only "Light" and "Dark" force a colour scheme; anything else follows the desktop.
inline constexpr PreferenceKey<QStringView> appearanceMode { "appearanceMode", u"System" };
// "compact", "comfortable" or "spacious"; anything else counts as comfortable.
inline constexpr PreferenceKey<QStringView> interfaceDensity { "interfaceDensity", u"comfortable" };
// "Calm", "Balanced" or "Expressive"; anything else counts as balanced.
inline constexpr PreferenceKey<QStringView> motionStyle { "motionStyle", u"Balanced" };

// Coordination keys written by the intents and the screens.
inline constexpr PreferenceKey<bool> managementPaused { "managementPaused", false, true };
// The main window's destination; no intent writes it.
inline constexpr PreferenceKey<QStringView> selectedDestination { "selectedDestination", u"home" };
// No default: read these stored, absent or a value.
inline constexpr PreferenceKey<QStringView> pendingIntentModeID { "pendingIntentModeID", {}, true };
inline constexpr PreferenceKey<QStringView> syncDeviceID { "syncDeviceID", {} };
// "browserWindow.<kind>.<MODE UUID>" keys: BrowserWindowSwitcher::rememberedWindowKey.
} // namespace PreferenceKeys

class PreferencesFile;

// The one typed layer over the preferences file ($XDG_CONFIG_HOME/Quorvel/Quorvel.conf, INI).
// INI keeps text only, so the type of each value is decided here: "true"/"false" read as booleans,
// decimal digits as integers. Every read sees what other processes wrote (the file is re-read when
// it changed). A write is in effect at once for every Preferences object of the process and is
// announced through valueChanged(); the file itself is written a moment later (well within a
// second), once for all the writes of that moment, off the calling thread and atomically, and at
// the latest when the application quits or the last object over the file goes. Objects over one
// file belong to one thread.
class Preferences : public QObject {
    Q_OBJECT

public:
    // Opens the file at path (created on first write, folder made owner-only).
    explicit Preferences(const QString &filePath, QObject *parent = nullptr);
    // Opens the user's preferences file.
    explicit Preferences(QObject *parent = nullptr);
    ~Preferences() override;

    QString filePath() const;

    // Absent values read as the key's default; unreadable ones too, except for integers (above).
    bool value(const PreferenceKey<bool> &key) const;
    qint64 value(const PreferenceKey<qint64> &key) const;
    double value(const PreferenceKey<double> &key) const;
    QString value(const PreferenceKey<QStringView> &key) const;

    StoredPreference<bool> stored(const PreferenceKey<bool> &key) const;
    StoredPreference<qint64> stored(const PreferenceKey<qint64> &key) const;
    StoredPreference<double> stored(const PreferenceKey<double> &key) const;
    StoredPreference<QString> stored(const PreferenceKey<QStringView> &key) const;

    void setValue(const PreferenceKey<bool> &key, bool value);
    void setValue(const PreferenceKey<qint64> &key, qint64 value);
    void setValue(const PreferenceKey<double> &key, double value);
    void setValue(const PreferenceKey<QStringView> &key, const QString &value);
    template<typename T> void remove(const PreferenceKey<T> &key)
    {
        remove(key.key());
        if (key.writtenAtOnce)
            flush();
    }

    // Keys whose names are built at run time (e.g. "browserWindow.chrome.<mode id>"); a value of
    // another type reads as nothing, like an absent one. Any text
    // works as a name (QSettings escapes it in the file) except "/", which QSettings reads as a
    // group separator: "a//b", "/a/b" and "a/b" all name the same value.
    bool contains(const QString &key) const;
    std::optional<bool> boolValue(const QString &key) const;
    std::optional<qint64> integerValue(const QString &key) const;
    std::optional<double> doubleValue(const QString &key) const;
    std::optional<QString> textValue(const QString &key) const;
    void setBool(const QString &key, bool value);
    void setInteger(const QString &key, qint64 value);
    void setDouble(const QString &key, double value);
    void setText(const QString &key, const QString &value);
    void remove(const QString &key);

    // Writes what is pending to the file now and waits for it (the intents do before they tell
    // the running application). False when the file could not be written.
    bool flush();
    // False after the last write of the file failed.
    bool lastWriteSucceeded() const;
    // How many times this process wrote the file (for tests and the benchmark).
    quint64 fileWrites() const;

Q_SIGNALS:
    // Emitted once for each key this object wrote or removed.
    void valueChanged(const QString &key);

private:
    template<typename T> void writeKey(const PreferenceKey<T> &key, const QVariant &value);
    void write(const QString &key, const QVariant &value);
    QVariant raw(const QString &key) const;
    template<typename T> QVariant raw(const PreferenceKey<T> &key) const;

    std::shared_ptr<PreferencesFile> m_file;
};

} // namespace Quorvel
