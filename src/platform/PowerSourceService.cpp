#include "PowerSourceService.h"

#include <QDir>
#include <QFile>

namespace Quorvel {

namespace {

// A sysfs attribute's value without its trailing newline; empty when it cannot be read.
QString attribute(const QDir &supply, const QString &name)
{
    QFile file(supply.filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.read(256)).trimmed();
}

} // namespace

PowerSourceService::PowerSourceService(QString root)
    : m_root(std::move(root))
{
}

QString PowerSourceService::defaultRoot()
{
    return QStringLiteral("/sys/class/power_supply");
}

QuorvelPowerSource PowerSourceService::current() const
{
    const QDir root(m_root);
    // The kernel lists supplies as links to their devices; sorted, so the answer never depends on
    // the folder's order.
    const QStringList names = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    bool discharging = false;
    for (const QString &name : names) {
        const QDir supply(root.filePath(name));
        const QString type = attribute(supply, QStringLiteral("type"));
        if (type == QLatin1StringView("Mains")) {
            if (attribute(supply, QStringLiteral("online")) == QLatin1StringView("1"))
                return QuorvelPowerSource::ac;
        } else if (type == QLatin1StringView("Battery")) {
            // Batteries of devices (a mouse, a headset) say nothing about what powers the machine.
            if (attribute(supply, QStringLiteral("scope")) == QLatin1StringView("Device"))
                continue;
            if (attribute(supply, QStringLiteral("status")) == QLatin1StringView("Discharging"))
                discharging = true;
        }
    }
    return discharging ? QuorvelPowerSource::battery : QuorvelPowerSource::unknown;
}

} // namespace Quorvel
