#pragma once

#include "storage/KeyStore.h"

namespace Quorvel {

// Keys as one small file per item in an owner-only folder (0700, files 0600), for sessions without
// a Secret Service. The files are as safe as the user's home folder, no more.
class KeyFileStore final : public KeyStore {
public:
    explicit KeyFileStore(QString directory);
    // In defaultDirectory(), looked up at each use, so the store follows the current home (a test
    // program gives each of its cases a home of its own).
    KeyFileStore() = default;

    // <application folder>/keys
    static QString defaultDirectory();

    QString filePath(const KeyItem &item) const;

    KeyLookup find(const KeyItem &item) override;
    KeyAddition add(const KeyItem &item, const QByteArray &secret) override;

private:
    QString directory() const;

    // Empty: the default folder.
    QString m_directory;
};

} // namespace Quorvel
