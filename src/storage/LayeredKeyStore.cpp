#include "storage/LayeredKeyStore.h"

namespace Quorvel {

LayeredKeyStore::LayeredKeyStore(std::unique_ptr<KeyStore> primary, std::unique_ptr<KeyStore> earlier)
    : m_primary(std::move(primary))
    , m_earlier(std::move(earlier))
{
}

KeyLookup LayeredKeyStore::find(const KeyItem &item)
{
    KeyLookup primary = m_primary->find(item);
    if (primary.status != KeyLookup::Status::notFound)
        return primary;
    KeyLookup earlier = m_earlier->find(item);
    // An earlier item that cannot be read must stop a new key from being made beside it.
    if (earlier.status == KeyLookup::Status::found || earlier.status == KeyLookup::Status::error)
        return earlier;
    return primary;
}

KeyAddition LayeredKeyStore::add(const KeyItem &item, const QByteArray &secret)
{
    return m_primary->add(item, secret);
}

} // namespace Quorvel
