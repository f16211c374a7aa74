/*
 * Turns what the storage holds into entries for the window and the preview, keeping no copy here;
 * the storage and the clock are held by reference and must outlive the provider.
 */
#include "QuorvelWidgetProvider.h"

#include "WidgetStorage.h"

#include "platform/Clock.h"

namespace Quorvel {

QuorvelWidgetProvider::QuorvelWidgetProvider(const WidgetStorage &storage, const Clock &clock)
    : m_storage(storage)
    , m_clock(clock)
{
}

QuorvelWidgetEntry QuorvelWidgetProvider::placeholder() const
{
    return QuorvelWidgetEntry::placeholder(m_clock);
}

QuorvelWidgetEntry QuorvelWidgetProvider::snapshot(bool preview) const
{
    return preview ? placeholder() : m_storage.summary();
}

WidgetTimeline QuorvelWidgetProvider::timeline() const
{
    WidgetTimeline timeline;
    const std::optional<QuorvelWidgetEntry> published = m_storage.published();
    // The argument of value_or is evaluated either way, so the placeholder is made even when a
    // summary was published.
    timeline.entries.append(published.value_or(placeholder()));
    timeline.isPublished = published.has_value();
    timeline.reloadAfter = m_clock.now().addSecs(reloadInterval.count());
    return timeline;
}

} // namespace Quorvel
