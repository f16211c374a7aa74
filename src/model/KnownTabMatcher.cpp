/*
 * Indexes the list's positions by exact and by normalised address; take() tries the first index,
 * then the second. Both share one set of taken flags, so a tab lent through either is spent for
 * both.
 */
#include "KnownTabMatcher.h"

#include "URLNormalizationService.h"

namespace Quorvel {

KnownTabMatcher::KnownTabMatcher(const QList<BrowserTab> &known)
    : m_known(known)
    , m_taken(std::size_t(known.size()), false)
{
    // Positions are appended in list order, so among duplicates the earliest free tab is lent
    // first.
    for (qsizetype position = 0; position < known.size(); ++position) {
        m_exact[known[position].url].append(position);
        m_normalized[URLNormalizationService::normalized(known[position].url)].append(position);
    }
}

const BrowserTab *KnownTabMatcher::takeFrom(const QList<qsizetype> &positions)
{
    for (const qsizetype position : positions) {
        if (!m_taken[std::size_t(position)]) {
            m_taken[std::size_t(position)] = true;
            return &m_known[position];
        }
    }
    return nullptr;
}

const BrowserTab *KnownTabMatcher::take(const QString &url)
{
    // When every exact match is already lent, the search still goes on to the normalised index,
    // where another spelling may be free.
    if (const auto exact = m_exact.constFind(url); exact != m_exact.cend()) {
        if (const BrowserTab *tab = takeFrom(*exact))
            return tab;
    }
    const auto normalized = m_normalized.constFind(URLNormalizationService::normalized(url));
    return normalized == m_normalized.cend() ? nullptr : takeFrom(*normalized);
}

} // namespace Quorvel
