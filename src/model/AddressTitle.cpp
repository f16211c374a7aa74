/*
 * Cuts an address down to a short title made of its host and path.
 */
#include "model/AddressTitle.h"

#include "model/BoundedText.h"
#include "model/Rfc3986.h"

namespace Quorvel {

QString addressTitle(QStringView address)
{
    const std::optional<Rfc3986::UriReference> parts = Rfc3986::parseUriReference(address);
    if (!parts || !parts->host || parts->host->isEmpty())
        return {};
    const QStringView path = parts->path == u"/" ? QStringView() : parts->path;
    return boundedText(parts->host->toString() + path, addressTitleLimit);
}

} // namespace Quorvel
