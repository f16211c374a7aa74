#pragma once

#include <QString>

#include <stdexcept>

namespace Quorvel {

// Failures of backup files that the user must understand. code() is the case's position.
class BackupError : public std::runtime_error {
public:
    enum class Code { invalidArchive, emptyPassphrase };

    explicit BackupError(Code code);

    Code code() const { return m_code; }
    QString description() const;

private:
    Code m_code;
};

} // namespace Quorvel
