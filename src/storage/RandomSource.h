#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace Quorvel {

// Where nonces, salts and new keys come from. The system source is the only one the product uses;
// tests hand in fixed bytes so that sealed files can be compared with known answers.
class RandomSource {
public:
    virtual ~RandomSource() = default;

    // Returns count fresh bytes; throws RandomSourceError when the source fails.
    virtual QByteArray bytes(int count) = 0;

    // The cryptographic generator of libcrypto (RAND_bytes).
    static RandomSource &system();
};

class RandomSourceError : public std::runtime_error {
public:
    RandomSourceError();
    QString description() const;
};

} // namespace Quorvel
