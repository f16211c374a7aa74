#pragma once

#include "model/Records.h"
#include "core/runtime/LocalRecommendation.h"

#include <QList>
#include <QObject>
#include <QUuid>

namespace Quorvel {

class Clock;

// The library as the screens see it: what is published now, and when that changes. Read only:
// every change goes through the part of the store that makes it (the edits, the exchange, the
// switch), which takes the undo point and saves.
class LibraryState : public QObject {
    Q_OBJECT

public:
    explicit LibraryState(const Clock &clock, QObject *parent = nullptr);

    const PersistedState &state() const { return m_state; }
    // The active mode; the first mode when the active identifier names none.
    const WorkMode &activeMode() const;
    const WorkMode *findMode(const QUuid &id) const;
    // Megabytes over the active mode's tabs that carry an estimate; saturates instead of wrapping
    // on foreign values.
    qint64 totalEstimatedMemory() const;
    // The home screen's advice cards for the library as it is now.
    QList<QuorvelLocalRecommendation> localRecommendations() const;
    // Start-up has taken the library in (see AppStore::bootstrap()).
    bool isBootstrapped() const { return m_bootstrapped; }
    // A library is on disk: onboarding may keep it.
    bool hasPersistedLibrary() const { return m_hasPersistedLibrary; }
    const Clock &clock() const { return m_clock; }

Q_SIGNALS:
    void stateChanged();
    void bootstrappedChanged();
    void hasPersistedLibraryChanged();

private:
    // The store publishes through these; nothing else changes them.
    friend class AppStore;

    const Clock &m_clock;
    PersistedState m_state;
    bool m_bootstrapped = false;
    bool m_hasPersistedLibrary = false;
};

} // namespace Quorvel
