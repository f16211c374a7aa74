#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <stdexcept>

namespace Quorvel {

// One secret: a service and an account name. "Synchronised" items are meant to follow the user to
// other machines; here they are a second item in the same store and stay on this machine.
struct KeyItem {
    QString service;
    QString account;
    bool synchronised = false;
    QString label;
};

// The answers a store can give to a lookup. A refusal ("cancelled": the user dismissed the
// keyring's prompt; "locked": the item's collection stays locked; "unavailable": no store, or the
// bus failed) must never be read as "not found": that would create a second key and orphan every
// file sealed with the first.
struct KeyLookup {
    enum class Status { found, notFound, cancelled, locked, unavailable, error };

    Status status = Status::error;
    QByteArray secret; // only for found
    QString detail; // the backend's reason, for unavailable and error
};

struct KeyAddition {
    enum class Status { added, duplicate, cancelled, locked, unavailable, error };

    Status status = Status::error;
    QString detail;
};

// Where the application keeps its 32-byte keys. Adding never replaces an existing item; the
// application never deletes one.
class KeyStore {
public:
    virtual ~KeyStore() = default;

    virtual KeyLookup find(const KeyItem &item) = 0;
    virtual KeyAddition add(const KeyItem &item, const QByteArray &secret) = 0;

    // The store this session offers: the desktop's Secret Service when the session bus has it (key
    // files of earlier sessions are still read), else key files in the application's folder.
    // Chosen once per process.
    static KeyStore &session();
};

// A key could not be had. code() follows the status numbers of the system key stores the format was
// first written for, so that logs stay comparable; every failure has its own non-zero code.
class KeyStoreError : public std::runtime_error {
public:
    enum Code : int {
        itemNotFound = -25300,
        duplicateItem = -25299,
        notAvailable = -25291,
        interactionNotAllowed = -25308,
        userCanceled = -128,
        invalidItemLength = -26275,
        internalError = -2070,
        randomSourceFailed = -50,
    };

    KeyStoreError(Code code, const QString &detail = {});

    Code code() const { return m_code; }
    const QString &detail() const { return m_detail; }
    // The keyring said no (a dismissed prompt, a collection that stays locked, no keyring to ask):
    // nothing is damaged, and asking again once the user acts can succeed.
    bool isRefusal() const;
    QString description() const;

private:
    Code m_code;
    QString m_detail;
};

} // namespace Quorvel
