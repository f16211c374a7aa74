#include "platform/Preferences.h"

#include "platform/XdgPaths.h"

#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPreferences, "quorvel.preferences")

namespace Quorvel {

namespace {

// INI hands back text for everything it read from disk, and the native type for what this
// process wrote since; both must read the same.
std::optional<bool> toBool(const QVariant &value)
{
    if (!value.isValid())
        return std::nullopt;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text == u"true")
            return true;
        if (text == u"false")
            return false;
    }
    return std::nullopt;
}

std::optional<qint64> toInteger(const QVariant &value)
{
    if (!value.isValid())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return value.toLongLong();
    case QMetaType::QString: {
        bool ok = false;
        const qint64 number = value.toString().toLongLong(&ok, 10);
        return ok ? std::optional<qint64>(number) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<double> toDouble(const QVariant &value)
{
    if (!value.isValid())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return value.toDouble();
    case QMetaType::QString: {
        bool ok = false;
        const double number = value.toString().toDouble(&ok);
        return ok ? std::optional<double>(number) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<QString> toText(const QVariant &value)
{
    if (!value.isValid() || value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

} // namespace

Preferences::Preferences(const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
}

Preferences::Preferences(QObject *parent) : Preferences(XdgPaths::preferencesFile(), parent) {}

Preferences::~Preferences() = default;

QString Preferences::filePath() const
{
    return m_settings->fileName();
}

QVariant Preferences::raw(const QString &key) const
{
    // Picks up what another process (an intent, the settings of a second instance) wrote.
    m_settings->sync();
    return m_settings->value(key);
}

bool Preferences::value(const PreferenceKey<bool> &key) const
{
    return toBool(raw(key.key())).value_or(key.defaultValue);
}

qint64 Preferences::value(const PreferenceKey<qint64> &key) const
{
    return toInteger(raw(key.key())).value_or(key.defaultValue);
}

QString Preferences::value(const PreferenceKey<QStringView> &key) const
{
    return toText(raw(key.key())).value_or(key.defaultValue.toString());
}

void Preferences::setValue(const PreferenceKey<bool> &key, bool value)
{
    setBool(key.key(), value);
}

void Preferences::setValue(const PreferenceKey<qint64> &key, qint64 value)
{
    setInteger(key.key(), value);
}

void Preferences::setValue(const PreferenceKey<QStringView> &key, const QString &value)
{
    setText(key.key(), value);
}

bool Preferences::contains(const QString &key) const
{
    m_settings->sync();
    return m_settings->contains(key);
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
    return toText(raw(key));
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
    XdgPaths::ensurePrivateDirectory(QFileInfo(m_settings->fileName()).absolutePath());
    if (value.isValid())
        m_settings->setValue(key, value);
    else
        m_settings->remove(key);
    m_settings->sync();
    m_lastWriteSucceeded = m_settings->status() == QSettings::NoError;
    if (!m_lastWriteSucceeded)
        qCWarning(lcPreferences, "Preferences could not be written: %s", qPrintable(m_settings->fileName()));
    Q_EMIT valueChanged(key);
}

} // namespace Quorvel
