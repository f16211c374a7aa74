#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

namespace Quorvel {

// Why the store refused to save.
class StatePersistenceError : public std::runtime_error {
public:
    enum class Kind {
        // The stored library could not be read: saving would overwrite what may still be
        // recovered.
        blockedAfterReadFailure,
        // Onboarding's library did not read back as it was saved.
        verificationFailed,
        // Nothing was loaded yet: saving now would replace the stored library with the first-run
        // one.
        notLoadedYet,
    };

    explicit StatePersistenceError(Kind kind);

    Kind kind() const { return m_kind; }
    QString description() const;

private:
    Kind m_kind;
};

// Why a mode switch stopped on the store's side.
class ModeSwitchError : public std::runtime_error {
public:
    enum class Kind {
        // The target or the source left the library while the browser was being switched.
        modeDeleted,
        // The target's plan is larger than a request to the browser may be; nothing was sent.
        planTooLarge,
    };

    explicit ModeSwitchError(Kind kind);
    static ModeSwitchError planTooLarge(const QString &modeName, qint64 planSize);

    Kind kind() const { return m_kind; }
    QString description() const;

private:
    Kind m_kind;
    QString m_modeName;
    qint64 m_planSize = 0;
};

// The user-facing text of any error the store's collaborators throw: the error's own description
// for every error type of the library, the connectors and the storage, else a generic text.
QString describe(std::exception_ptr error);

// The keyring said no (a cancelled prompt, a collection left locked, no keyring answering):
// nothing is damaged, and asking again later may succeed.
bool isKeyringRefusal(std::exception_ptr error);

} // namespace Quorvel
