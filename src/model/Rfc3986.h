#pragma once

#include <QStringView>

#include <optional>

namespace Quorvel {

// The generic address syntax of RFC 3986 (its appendix A), checked to the letter: an address
// either follows the grammar or is refused, with nothing repaired or re-encoded on the way.
namespace Rfc3986 {

// One address cut into its components, each a view of the checked text exactly as written.
// An absent component differs from an empty one: "http://e.com?" has an empty query,
// "http://e.com" none.
struct UriReference {
    std::optional<QStringView> scheme;
    std::optional<QStringView> userInfo;
    // Present exactly when the address has an authority ("//" after the scheme); an IP literal
    // keeps its brackets.
    std::optional<QStringView> host;
    std::optional<QStringView> port;
    QStringView path;
    std::optional<QStringView> query;
    std::optional<QStringView> fragment;
};

// The text as a URI reference (an absolute address or a relative one), or nothing when the
// grammar refuses it. Views point into `text`, which must outlive them.
std::optional<UriReference> parseUriReference(QStringView text);

} // namespace Rfc3986

} // namespace Quorvel
