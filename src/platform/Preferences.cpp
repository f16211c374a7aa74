#include "platform/Preferences.h"

#include "platform/PreferencesFile.h"
#include "platform/XdgPaths.h"

#include <cmath>

namespace Quorvel {

namespace {

// The text the INI file holds for a value. QSettings hands back text for what it read from disk
// but keeps what this process wrote in its own type until the process ends; both must read the
// same, so every read goes through the text the file has.
std::optional<QString> storedText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return value.toString();
    default:
        return std::nullopt; // absent, or a list or other value no key of ours holds
    }
}

std::optional<bool> toBool(const QVariant &value)
{
    const std::optional<QString> text = storedText(value);
    if (text == u"true")
        return true;
    if (text == u"false")
        return false;
    return std::nullopt;
}

std::optional<qint64> toInteger(const QVariant &value)
{
    const std::optional<QString> text = storedText(value);
    bool ok = false;
    const qint64 number = text ? text->toLongLong(&ok, 10) : 0;
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

// "nan" and "inf" are numbers to QString::toDouble, but no setting can hold them.
std::optional<double> toDouble(const QVariant &value)
{
    const std::optional<QString> text = storedText(value);
    bool ok = false;
    const double number = text ? text->toDouble(&ok) : 0.0;
    return ok && std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

// What a stored integer that is not written as one reads as: a decimal number its whole part
// ("45.5" is 45), anything else 0, so a mistyped limit counts as none rather than as the default.
qint64 wholePartOrZero(const QVariant &value)
{
    const std::optional<double> number = toDouble(value);
    if (!number)
        return 0;
    const double whole = std::trunc(*number);
    // 2^63 itself does not fit in qint64, so the upper bound is strict.
    constexpr double limit = 9223372036854775808.0;
    return whole > -limit && whole < limit ? qint64(whole) : 0;
}

template<typename T> StoredPreference<T> classify(const QVariant &raw, std::optional<T> (*convert)(const QVariant &))
{
    if (!raw.isValid())
        return {};
    const std::optional<T> converted = convert(raw);
    if (!converted)
        return { StoredPreference<T>::State::unreadable, T {} };
    return { StoredPreference<T>::State::present, *converted };
}

} // namespace

Preferences::Preferences(const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_file(PreferencesFile::open(filePath))
{
}

Preferences::Preferences(QObject *parent)
    : Preferences(XdgPaths::preferencesFile(), parent)
{
}

Preferences::~Preferences() = default;

QString Preferences::filePath() const
{
    return m_file->path();
}

QVariant Preferences::raw(const QString &key) const
{
    return m_file->value(key);
}

template<typename T> QVariant Preferences::raw(const PreferenceKey<T> &key) const
{
    return m_file->value(key.key(),
        key.writtenAtOnce ? PreferencesFile::Writers::otherProcessesToo : PreferencesFile::Writers::thisProcess);
}

bool Preferences::value(const PreferenceKey<bool> &key) const
{
    return toBool(raw(key)).value_or(key.defaultValue);
}

qint64 Preferences::value(const PreferenceKey<qint64> &key) const
{
    const QVariant stored = raw(key);
    if (!stored.isValid())
        return key.defaultValue;
    if (const std::optional<qint64> whole = toInteger(stored))
        return *whole;
    return wholePartOrZero(stored);
}

double Preferences::value(const PreferenceKey<double> &key) const
{
    return toDouble(raw(key)).value_or(key.defaultValue);
}

QString Preferences::value(const PreferenceKey<QStringView> &key) const
{
    return storedText(raw(key)).value_or(key.defaultValue.toString());
}

StoredPreference<bool> Preferences::stored(const PreferenceKey<bool> &key) const
{
    return classify<bool>(raw(key), toBool);
}

StoredPreference<qint64> Preferences::stored(const PreferenceKey<qint64> &key) const
{
    return classify<qint64>(raw(key), toInteger);
}

StoredPreference<double> Preferences::stored(const PreferenceKey<double> &key) const
{
    return classify<double>(raw(key), toDouble);
}

StoredPreference<QString> Preferences::stored(const PreferenceKey<QStringView> &key) const
{
    return classify<QString>(raw(key), storedText);
}

template<typename T> void Preferences::writeKey(const PreferenceKey<T> &key, const QVariant &value)
{
    write(key.key(), value);
    if (key.writtenAtOnce)
        flush();
}

void Preferences::setValue(const PreferenceKey<bool> &key, bool value)
{
    writeKey(key, value);
}

void Preferences::setValue(const PreferenceKey<qint64> &key, qint64 value)
{
    writeKey(key, value);
}

void Preferences::setValue(const PreferenceKey<double> &key, double value)
{
    writeKey(key, value);
}

void Preferences::setValue(const PreferenceKey<QStringView> &key, const QString &value)
{
    writeKey(key, value);
}

bool Preferences::contains(const QString &key) const
{
    return m_file->contains(key);
}

std::optional<bool> Preferences::boolValue(const QString &key) const
{
    return toBool(raw(key));
}

std::optional<qint64> Preferences::integerValue(const QString &key) const
{
    return toInteger(raw(key));
}

std::optional<double> Preferences::doubleValue(const QString &key) const
{
    return toDouble(raw(key));
}

std::optional<QString> Preferences::textValue(const QString &key) const
{
    return storedText(raw(key));
}

void Preferences::setBool(const QString &key, bool value)
{
    write(key, value);
}

void Preferences::setInteger(const QString &key, qint64 value)
{
    write(key, value);
}

void Preferences::setDouble(const QString &key, double value)
{
    write(key, value);
}

void Preferences::setText(const QString &key, const QString &value)
{
    write(key, value);
}

void Preferences::remove(const QString &key)
{
    write(key, QVariant());
}

void Preferences::write(const QString &key, const QVariant &value)
{
    m_file->write(key, value);
    Q_EMIT valueChanged(key);
}

bool Preferences::flush()
{
    return m_file->flush();
}

bool Preferences::lastWriteSucceeded() const
{
    return m_file->lastWriteSucceeded();
}

quint64 Preferences::fileWrites() const
{
    return m_file->fileWrites();
}

} // namespace Quorvel
