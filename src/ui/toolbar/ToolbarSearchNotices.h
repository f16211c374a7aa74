#pragma once

#include <QObject>

namespace Quorvel {

// How the toolbar's view and its controller tell each other about the search: the view announces
// that the search began (the panel takes the keyboard) and ended (the keyboard goes back to the
// browser); the controller announces a reset whenever it hides the panel (the view closes its
// search without announcing anything).
class ToolbarSearchNotices : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    void searchBegan();
    void searchEnded();
    void searchReset();
};

} // namespace Quorvel
