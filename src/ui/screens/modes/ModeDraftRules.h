#pragma once

#include "model/Records.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace Quorvel::ModeDraftRules {

// The mode editor's rules for its draft, apart from the widgets.

// The accent colour of a hex text: anything but letters and digits trimmed from both ends, then
// hexadecimal digits only, within 64 bits; red, green and blue from the low 24 bits. Anything else
// is black. No shorthand: "FFF" is a blue.
QColor color(const QString &hex);

// The six accent swatches, in the editor's order.
QStringList accentSwatches();

// A whole-minute value stepped by a − or + press: clamped into [minimum, maximum] only then, so a
// stored value outside the range stays until the user steps it. A press that cannot move the value
// towards the range is not offered.
struct MinuteRange {
    qint64 minimum;
    qint64 maximum;
    qint64 step;
};
inline constexpr MinuteRange dailyLimitRange { 15, 480, 15 };
inline constexpr MinuteRange sleepDelayRange { 5, 240, 5 };
inline constexpr qint64 defaultDailyLimit = 60;
bool canStepDown(qint64 value, const MinuteRange &range);
bool canStepUp(qint64 value, const MinuteRange &range);
qint64 steppedDown(qint64 value, const MinuteRange &range);
qint64 steppedUp(qint64 value, const MinuteRange &range);

// The add-tab field: an http or https address (scheme in any letter case) with a host, taken
// exactly as typed (no trimming). host and path are as typed, letter case included.
struct TypedAddress {
    QString text;
    QString host;
    QString path;
};
std::optional<TypedAddress> validatedURL(const QString &text);

// The tab the add button appends: titled by its address as typed (addressTitle; a tab's own title
// comes only once the browser has shown it); its address normalised, its domain the normalised address's host (empty when it has
// none), role session.
BrowserTab makeTab(const TypedAddress &address, const QDateTime &now);

// Puts the source tab immediately before the target (the target's index taken before the source
// is removed). False, and nothing moved, when the two are the same or either is missing.
bool moveTab(QList<BrowserTab> &tabs, const QUuid &sourceID, const QUuid &targetID);

// A group typed into the bulk field is stored trimmed; in a row's own field it is stored as typed.
// Either way white space alone means no group.
std::optional<QString> bulkGroupName(const QString &typed);
std::optional<QString> rowGroupName(const QString &typed);

// Role and pin flag together, as the bulk role menu sets them.
void applyRole(BrowserTab &tab, TabRole role);

} // namespace Quorvel::ModeDraftRules
