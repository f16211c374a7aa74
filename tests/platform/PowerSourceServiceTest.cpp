/*
 * Builds small folder trees shaped like the kernel's power supply directory and checks which power
 * source the service derives from each. The cases together fix the precedence: mains online wins,
 * then a discharging battery of the machine itself, and the other combinations tried here give
 * unknown.
 */
#include "platform/PowerSourceService.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>

using namespace Quorvel;

namespace {

using Supply = std::map<QString, QString>; // attribute -> value, as sysfs writes it

// Writes one supply as a folder with a file per attribute. Values end in a line break, as in
// sysfs, so the service has to cope with it. A failed ASSERT_TRUE leaves only this helper, and the
// calling test goes on with an incomplete tree.
void lay(const QTemporaryDir &root, const QString &name, const Supply &attributes)
{
    QDir(root.path()).mkpath(name);
    for (const auto &[attribute, value] : attributes) {
        QFile file(root.filePath(name + QLatin1Char('/') + attribute));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(value.toUtf8() + '\n');
    }
}

const Supply mainsOnline { { "type", "Mains" }, { "online", "1" } };
const Supply mainsOffline { { "type", "Mains" }, { "online", "0" } };
const Supply batteryDischarging { { "type", "Battery" }, { "scope", "System" }, { "status", "Discharging" } };
const Supply batteryCharging { { "type", "Battery" }, { "status", "Charging" } };
const Supply batteryWithoutScope { { "type", "Battery" }, { "status", "Discharging" } };
// The Device scope marks the battery of a peripheral, which says nothing about what powers the
// machine.
const Supply mouseDischarging { { "type", "Battery" }, { "scope", "Device" }, { "status", "Discharging" } };
const Supply usbOnline { { "type", "USB" }, { "online", "1" } };

TEST(PowerSourceService, ReadsTheSuppliesOfTheMachine)
{
    const struct {
        const char *name;
        // The map is ordered by name, so BAT0 is laid before Z-AC; a service that lists folders by
        // name also meets that battery before the mains.
        std::map<QString, Supply> supplies;
        QuorvelPowerSource expected;
    } cases[] = {
        { "desktop on mains", { { "AC", mainsOnline } }, QuorvelPowerSource::ac },
        { "laptop plugged in, battery still reported discharging",
            { { "AC", mainsOnline }, { "BAT0", batteryDischarging } }, QuorvelPowerSource::ac },
        { "mains listed after the battery", { { "BAT0", batteryDischarging }, { "Z-AC", mainsOnline } },
            QuorvelPowerSource::ac },
        { "laptop on battery", { { "AC", mainsOffline }, { "BAT0", batteryDischarging } },
            QuorvelPowerSource::battery },
        { "battery without a scope is the machine's", { { "BAT1", batteryWithoutScope } },
            QuorvelPowerSource::battery },
        { "only a mouse discharging", { { "AC", mainsOffline }, { "hidpp_battery_0", mouseDischarging } },
            QuorvelPowerSource::unknown },
        { "mouse ignored, system battery counts",
            { { "AC", mainsOffline }, { "BAT0", batteryDischarging }, { "hidpp_battery_0", mouseDischarging } },
            QuorvelPowerSource::battery },
        { "mains offline, battery charging", { { "AC", mainsOffline }, { "BAT0", batteryCharging } },
            QuorvelPowerSource::unknown },
        { "a USB port online is not mains", { { "ucsi", usbOnline } }, QuorvelPowerSource::unknown },
        { "a supply without a type", { { "odd", { { "online", "1" } } } }, QuorvelPowerSource::unknown },
        { "no supplies", {}, QuorvelPowerSource::unknown },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        // A new folder for each case keeps the supplies of one row out of the next.
        QTemporaryDir root;
        for (const auto &[name, attributes] : each.supplies)
            lay(root, name, attributes);
        EXPECT_EQ(PowerSourceService(root.path()).current(), each.expected);
    }
}

TEST(PowerSourceService, AMissingFolderIsUnknown)
{
    QTemporaryDir root;
    // The path lies inside a new, empty folder, so it cannot exist. The answer is the same as for
    // a folder without supplies.
    EXPECT_EQ(PowerSourceService(root.filePath("absent")).current(), QuorvelPowerSource::unknown);
}

} // namespace
