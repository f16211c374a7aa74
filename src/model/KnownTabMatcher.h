#pragma once

#include "Records.h"

#include <QHash>
#include <QList>
#include <QString>

#include <vector>

namespace Quorvel {

// Lends the identity of stored tabs (id, role and what the browser does not report) to the rows a
// browser reports for them. A stored tab is lent once: a second row with the same address takes
// the next stored tab with that address, or none. Addresses match exactly first; failing that, by
// their normalised form, since the store keeps canonical addresses while browsers report their
// own spelling ("https://host/" for "https://host").
class KnownTabMatcher {
public:
    // The list must outlive the matcher.
    explicit KnownTabMatcher(const QList<BrowserTab> &known);

    // The stored tab for a reported address, or nothing when every candidate is already lent.
    const BrowserTab *take(const QString &url);
    // Whether the stored tab at this position of the list was lent.
    bool wasTaken(qsizetype position) const { return m_taken[std::size_t(position)]; }

private:
    const BrowserTab *takeFrom(const QList<qsizetype> &positions);

    const QList<BrowserTab> &m_known;
    QHash<QString, QList<qsizetype>> m_exact;
    QHash<QString, QList<qsizetype>> m_normalized;
    std::vector<bool> m_taken;
};

} // namespace Quorvel
