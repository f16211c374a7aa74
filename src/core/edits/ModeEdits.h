#pragma once

#include "model/Records.h"

#include <QSet>
#include <QUuid>

namespace Quorvel {

class Clock;
class FocusEdits;
class StoreContext;

// Adding, duplicating, saving, reordering, archiving and deleting modes. A saved edit of the
// active mode sends its focus policy through the focus edits.
class ModeEdits {
public:
    ModeEdits(StoreContext &store, Clock &clock, FocusEdits &focus);

    void add();
    void duplicate(const WorkMode &mode);
    // Trims the name, folds duplicate tabs, pins exactly the core and global tabs and never starts
    // with a temporary tab; the active mode's policy goes to the extension after the save.
    void update(const WorkMode &edited);
    void move(const QUuid &modeID, qsizetype offset); // swaps with the mode offset places away
    void move(const QUuid &modeID, const QUuid &beforeModeID);
    // Refused with a message for the active or the only mode.
    void remove(const WorkMode &mode);
    // Archives or restores the mode and all its descendants; refused while one of them is active.
    void toggleArchive(const WorkMode &mode);

private:
    QSet<QUuid> descendantModeIDs(const QUuid &rootID) const;

    StoreContext &m_store;
    Clock &m_clock;
    FocusEdits &m_focus;
};

} // namespace Quorvel
