#pragma once

#include <QObject>
#include <QSettings>
#include <QString>

#include <memory>
#include <optional>

namespace Quorvel {

// A typed preference: its key in the INI file and the value it reads as when absent. A stored
// value of the wrong type reads as the default too, so a Bool key whose default is true is turned
// off only by an explicit false.
template<typename T> struct PreferenceKey {
    const char *name;
    T defaultValue;

    QString key() const { return QString::fromLatin1(name); }
};

namespace PreferenceKeys {
// Memory policy: only an explicit false stops it.
inline constexpr PreferenceKey<bool> memoryAutoSleep { "memoryAutoSleep", true };
// Idle limit in minutes on mains power or an unknown power source.
inline constexpr PreferenceKey<qint64> memoryACMinutes { "memoryACMinutes", 60 };
// Idle limit in minutes on battery.
inline constexpr PreferenceKey<qint64> memoryBatteryMinutes { "memoryBatteryMinutes", 15 };
// Below 1 the context reminder is off.
inline constexpr PreferenceKey<qint64> contextReminderMinutes { "contextReminderMinutes", 0 };
// On: an automation rule is proposed instead of executed.
inline constexpr PreferenceKey<bool> confirmAutomaticSwitches { "confirmAutomaticSwitches", true };
// Only an explicit false keeps the selected browser when another one is detected.
inline constexpr PreferenceKey<bool> autoDetectBrowser { "autoDetectBrowser", true };
// 2 or more: onboarding is complete.
inline constexpr PreferenceKey<qint64> onboardingVersion { "onboardingVersion", 0 };
// Coordination keys written by the intents and the screens.
inline constexpr PreferenceKey<bool> managementPaused { "managementPaused", false };
inline constexpr PreferenceKey<QStringView> pendingIntentModeID { "pendingIntentModeID", {} };
inline constexpr PreferenceKey<QStringView> selectedDestination { "selectedDestination", u"home" };
} // namespace PreferenceKeys

// The one typed layer over the preferences file ($XDG_CONFIG_HOME/Quorvel/Quorvel.conf, INI).
// INI keeps text only, so the type of each value is decided here: "true"/"false" read as booleans,
// decimal digits as integers. Every read sees what other processes wrote (the file is re-read when
// it changed); every write is synced to disk at once and announced through valueChanged().
class Preferences : public QObject {
    Q_OBJECT

public:
    // Opens the file at path (created on first write, folder made owner-only).
    explicit Preferences(const QString &filePath, QObject *parent = nullptr);
    // Opens the user's preferences file.
    explicit Preferences(QObject *parent = nullptr);
    ~Preferences() override;

    QString filePath() const;

    bool value(const PreferenceKey<bool> &key) const;
    qint64 value(const PreferenceKey<qint64> &key) const;
    QString value(const PreferenceKey<QStringView> &key) const;

    void setValue(const PreferenceKey<bool> &key, bool value);
    void setValue(const PreferenceKey<qint64> &key, qint64 value);
    void setValue(const PreferenceKey<QStringView> &key, const QString &value);

    // Keys whose names are built at run time (e.g. "browserWindow.chrome.<mode id>"). Any text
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

    // False after a write could not be synced to disk.
    bool lastWriteSucceeded() const { return m_lastWriteSucceeded; }

Q_SIGNALS:
    // Emitted once for each key this object wrote or removed.
    void valueChanged(const QString &key);

private:
    void write(const QString &key, const QVariant &value);
    QVariant raw(const QString &key) const;

    std::unique_ptr<QSettings> m_settings;
    bool m_lastWriteSucceeded = true;
};

} // namespace Quorvel
