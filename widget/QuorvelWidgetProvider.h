#pragma once

#include "QuorvelWidgetEntry.h"

#include <QDateTime>
#include <QList>

#include <chrono>

namespace Quorvel {

class Clock;
class WidgetStorage;

// A timeline: the entries to show and when to build the next one.
struct WidgetTimeline {
    QList<QuorvelWidgetEntry> entries;
    QDateTime reloadAfter;
    // False when the entry is the placeholder standing in for a summary that could not be read:
    // the desktop must not show its texts as the user's own.
    bool isPublished = false;
};

// Hands out entries for the widget's window and its preview.
class QuorvelWidgetProvider {
public:
    static constexpr std::chrono::seconds reloadInterval { 900 };

    QuorvelWidgetProvider(const WidgetStorage &storage, const Clock &clock);

    QuorvelWidgetEntry placeholder() const;
    // A preview shows the placeholder, whatever was published.
    QuorvelWidgetEntry snapshot(bool preview) const;
    // One entry, the summary as read now; the next build 900 s from now, however old the entry.
    WidgetTimeline timeline() const;

private:
    const WidgetStorage &m_storage;
    const Clock &m_clock;
};

} // namespace Quorvel
