#pragma once

#include <QSet>
#include <QString>

#include <exception>

namespace Quorvel {

class StoreContext;
struct SaveOutcome;

// What the user is told of the writer's work, on the interface thread: the failure of a save
// nobody awaits, the error a later success clears, and the sync copy's failures.
class SaveReports {
public:
    explicit SaveReports(StoreContext &store);

    // Every write's outcome.
    void written(const SaveOutcome &outcome);
    // The log line and message of a save that failed.
    void unsavedChanges(std::exception_ptr failure);
    // The sync copy's outcome after a write that tried it; each distinct failure is shown once a
    // run, until the copy is written again.
    void syncCopy(std::exception_ptr failure);

private:
    StoreContext &m_store;
    QSet<QString> m_syncErrorsShown;
};

} // namespace Quorvel
