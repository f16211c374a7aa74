/*
 * Supplies random bytes from libcrypto through one shared source object, and turns a failed
 * request into an exception.
 */
#include "storage/RandomSource.h"

#include <QString>

#include <openssl/rand.h>

namespace Quorvel {

namespace {

class SystemRandomSource final : public RandomSource {
public:
    QByteArray bytes(int count) override
    {
        QByteArray result(count, Qt::Uninitialized);
        // The buffer starts uninitialised, so it is returned only after RAND_bytes reports 1; a
        // count of zero skips the call and gives an empty array.
        if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char *>(result.data()), count) != 1)
            throw RandomSourceError();
        return result;
    }
};

} // namespace

RandomSource &RandomSource::system()
{
    static SystemRandomSource source;
    return source;
}

RandomSourceError::RandomSourceError()
    : std::runtime_error("the system random source failed")
{
}

QString RandomSourceError::description() const
{
    return QStringLiteral("Системный генератор случайных чисел не ответил.");
}

} // namespace Quorvel
