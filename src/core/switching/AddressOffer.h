#pragma once

#include <QList>
#include <QString>
#include <QUuid>

namespace Quorvel {

// After a switch, the target's tabs whose pages ended at another address than the one stored (a
// page that redirects): the library keeps the stored addresses, and the user may store the final
// ones for all of these tabs at once. It goes with the next switch.
struct AddressOffer {
    struct Tab {
        QUuid tabID;
        QString storedURL;
        QString shownURL;

        bool operator==(const Tab &) const = default;
    };

    QUuid modeID;
    QList<Tab> tabs;

    bool operator==(const AddressOffer &) const = default;
};

} // namespace Quorvel
