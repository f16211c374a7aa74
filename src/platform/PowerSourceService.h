#pragma once

#include <QString>

namespace Quorvel {

enum class QuorvelPowerSource {
    ac = 0,
    battery = 1,
    unknown = 2,
};

// Where the machine draws its power from, as the kernel's power-supply class tells it. The folder
// is injectable so that tests can lay out the supplies of any machine.
class PowerSourceService {
public:
    explicit PowerSourceService(QString root = defaultRoot());

    // A mains supply that is online means mains power, whatever the batteries do; otherwise a
    // system battery that is discharging means battery. Anything else, unreadable folders
    // included, is unknown.
    QuorvelPowerSource current() const;

    static QString defaultRoot();

private:
    QString m_root;
};

} // namespace Quorvel
