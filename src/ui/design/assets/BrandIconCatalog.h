#pragma once

#include "model/Enums.h"

#include <QString>

#include <optional>

namespace Quorvel {

struct BrowserTab;

// Which web service a tab belongs to, and where that service's logo file is.
namespace BrandIconCatalog {

// The service identifier of the first catalogue entry whose address fragment occurs anywhere in
// "<url> <domain>", compared in lower case; nothing when none does.
std::optional<QString> serviceID(const BrowserTab &tab);
std::optional<QString> serviceID(const QString &url, const QString &domain);

// "browser-" followed by the browser's case name.
QString browserServiceID(BrowserKind browser);

// The folder the shipped logos are compiled into.
QString defaultRoot();

// The logo file for an identifier: "<root>/<id>.svg", else ".ico", else ".png"; nothing when none
// exists (and for an identifier that is not a plain file name).
std::optional<QString> resourcePath(const QString &serviceID, const QString &root = defaultRoot());

// Every service identifier of the catalogue once, in its order, for the gallery and the tests.
QStringList catalogServiceIDs();

} // namespace BrandIconCatalog

} // namespace Quorvel
