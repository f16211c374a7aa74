#pragma once

#include <QString>
#include <QStringView>

namespace Quorvel {

// The longest title a tab gets from its address.
inline constexpr qsizetype addressTitleLimit = 120;

// What a tab is titled by until the browser has shown its page: the host and path as written in the
// address (a bare "/" adds nothing; no scheme, port, query or fragment), so that two pages of one
// local server do not read alike, bounded to addressTitleLimit characters. Empty for an address
// without a host.
QString addressTitle(QStringView address);

} // namespace Quorvel
