#pragma once

#include "model/Records.h"

#include <QDateTime>
#include <QSet>
#include <QUuid>

#include <optional>

namespace Quorvel {

class Clock;
class StoreContext;

// Sorting the inbox: filing, postponing, resuming, closing and restoring temporary tabs. Tabs are
// looked up by their id.
class InboxEdits {
public:
    InboxEdits(StoreContext &store, Clock &clock);

    void moveTab(const BrowserTab &tab, const QUuid &targetModeID);
    void moveTabToActive(const BrowserTab &tab, TabRole role);
    void saveSelected(const QSet<QUuid> &tabIDs); // acts when no id matches
    // Without a time: tomorrow 09:00 local. Never sooner than a minute from now.
    void postpone(const BrowserTab &tab, const std::optional<QDateTime> &until);
    void postponeAll(const QSet<QUuid> &tabIDs, const QDateTime &until); // acts when no id matches
    void resume(const BrowserTab &tab);
    // Records the tab as given among the recently closed, also when the inbox no longer holds it.
    void close(const BrowserTab &tab);
    void closeSelected(const QSet<QUuid> &tabIDs); // acts when no id matches
    void restoreClosed(const QUuid &tabID); // refused with a message when not among the closed

private:
    StoreContext &m_store;
    Clock &m_clock;
};

} // namespace Quorvel
