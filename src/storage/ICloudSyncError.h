#pragma once

#include <QString>

#include <stdexcept>

namespace Quorvel {

// Failures of the sync copy that the user must understand. code() is the case's position.
class ICloudSyncError : public std::runtime_error {
public:
    enum class Code { unavailable, invalidArchive, remoteStateIsNewer };

    explicit ICloudSyncError(Code code);

    Code code() const { return m_code; }
    QString description() const;

private:
    Code m_code;
};

} // namespace Quorvel
