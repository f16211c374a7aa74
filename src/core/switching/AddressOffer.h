#pragma once

#include <QString>
#include <QUuid>

namespace Quorvel {

// A switch that failed because the browser showed one of the target's pages at another address
// (a page that redirects): the tab and both addresses. The error banner offers to keep the
// address the browser showed; it goes with the error.
struct AddressOffer {
    QUuid modeID;
    QUuid tabID;
    QString storedURL;
    QString shownURL;

    bool operator==(const AddressOffer &) const = default;
};

} // namespace Quorvel
