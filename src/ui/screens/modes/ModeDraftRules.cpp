/*
 * Helpers that keep no state between calls: the caller owns the draft and reports its changes.
 * Typed text passes through validatedURL, and the address it yields is what makeTab builds a tab
 * from. Refused input comes back as nullopt, false or the unchanged value, while color falls back
 * to black.
 */
#include "ui/screens/modes/ModeDraftRules.h"

#include "model/AddressTitle.h"
#include "model/HexDigits.h"
#include "model/Rfc3986.h"
#include "model/URLNormalizationService.h"

#include <limits>

namespace Quorvel::ModeDraftRules {

namespace {

std::optional<quint64> parseHex(QStringView digits)
{
    if (digits.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (const QChar character : digits) {
        const int digit = hexDigitValue(character.unicode());
        // Room for four more bits is checked before the shift, which would otherwise drop the top
        // ones silently. Sixteen F digits pass, because after fifteen the value equals max >> 4
        // and is not above it; a seventeenth is refused. Leading zeros cost nothing.
        if (digit < 0 || value > (std::numeric_limits<quint64>::max() >> 4))
            return std::nullopt;
        value = (value << 4) | quint64(digit);
    }
    return value;
}

qint64 clamped(qint64 value, const MinuteRange &range)
{
    // std::clamp needs minimum <= maximum, so a range must keep that order.
    return std::clamp(value, range.minimum, range.maximum);
}

// The host of an address without the brackets of an IP literal; empty when it has none.
QString domainOf(const QString &address)
{
    const std::optional<Rfc3986::UriReference> parts = Rfc3986::parseUriReference(address);
    if (!parts || !parts->host)
        return {};
    QStringView host = *parts->host;
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.sliced(1, host.size() - 2);
    return host.toString();
}

} // namespace

QColor color(const QString &hex)
{
    qsizetype first = 0;
    qsizetype last = hex.size();
    // Letters and digits in the Unicode sense, so a stray "٣" or "é" at an end is kept and refused.
    while (first < last && !hex.at(first).isLetterOrNumber())
        ++first;
    while (last > first && !hex.at(last - 1).isLetterOrNumber())
        --last;
    // With no letter or digit at all, first meets last and the empty slice is refused by parseHex.
    // A sign between digits stays in the slice and is refused there too.
    const std::optional<quint64> value = parseHex(QStringView(hex).sliced(first, last - first));
    if (!value)
        return QColor::fromRgb(0, 0, 0);
    // The masks drop anything above 24 bits: "FF4158D0" gives 41, 58, D0. "FFF" is 0x000FFF, so
    // red 0, green 15, blue 255.
    return QColor::fromRgb(int((*value >> 16) & 0xff), int((*value >> 8) & 0xff), int(*value & 0xff));
}

QStringList accentSwatches()
{
    return { QStringLiteral("#0D0D0D"), QStringLiteral("#4158D0"), QStringLiteral("#197C5A"), QStringLiteral("#B56A18"),
        QStringLiteral("#A33B54"), QStringLiteral("#7353BA") };
}

bool canStepDown(qint64 value, const MinuteRange &range)
{
    return value > range.minimum;
}

bool canStepUp(qint64 value, const MinuteRange &range)
{
    return value < range.maximum;
}

qint64 steppedDown(qint64 value, const MinuteRange &range)
{
    if (!canStepDown(value, range))
        return value;
    // Above the range, value − step cannot overflow; inside it, it stays above minimum − step.
    return clamped(value - range.step, range);
}

qint64 steppedUp(qint64 value, const MinuteRange &range)
{
    if (!canStepUp(value, range))
        return value;
    // Below the maximum the sum is at most maximum + step, so it cannot overflow. In 5 to 240 by
    // 5, a stored -100 becomes -95 and is clamped to 5, while 238 becomes 243 and is clamped to
    // 240.
    return clamped(value + range.step, range);
}

std::optional<TypedAddress> validatedURL(const QString &text)
{
    const std::optional<Rfc3986::UriReference> parts = Rfc3986::parseUriReference(text);
    if (!parts || !parts->scheme)
        return std::nullopt;
    const QString scheme = parts->scheme->toString().toLower();
    if (scheme != u"http" && scheme != u"https")
        return std::nullopt;
    if (!parts->host || parts->host->isEmpty())
        return std::nullopt;
    return TypedAddress { text, parts->host->toString(), parts->path.toString() };
}

BrowserTab makeTab(const TypedAddress &address, const QDateTime &now)
{
    BrowserTab tab;
    tab.id = QUuid::createUuid();
    tab.title = addressTitle(address.text);
    tab.url = URLNormalizationService::normalized(address.text);
    // Reads tab.url, so the normalised address has to be set first.
    tab.domain = domainOf(tab.url);
    tab.role = TabRole::session;
    tab.lastActiveAt = now;
    return tab;
}

bool moveTab(QList<BrowserTab> &tabs, const QUuid &sourceID, const QUuid &targetID)
{
    if (sourceID == targetID)
        return false;
    const auto indexOf = [&](const QUuid &id) -> qsizetype {
        for (qsizetype index = 0; index < tabs.size(); ++index) {
            if (tabs.at(index).id == id)
                return index;
        }
        return -1;
    };
    const qsizetype source = indexOf(sourceID);
    const qsizetype target = indexOf(targetID);
    if (source < 0 || target < 0)
        return false;
    BrowserTab moving = tabs.takeAt(source);
    // Taking the source out shifts later tabs down by one. In A B C D, moving A before D has
    // source 0 and target 3, so it goes in at 2: B C A D. Moving D before B goes in at 1: A D B C.
    tabs.insert(source < target ? target - 1 : target, std::move(moving));
    return true;
}

std::optional<QString> bulkGroupName(const QString &typed)
{
    const QString trimmed = typed.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<QString> rowGroupName(const QString &typed)
{
    if (typed.trimmed().isEmpty())
        return std::nullopt;
    // Not trimmed, because the row writes the stored group back into its field: the space in "Work
    // mail" would vanish as soon as it was typed.
    return typed;
}

void applyRole(BrowserTab &tab, TabRole role)
{
    tab.role = role;
    tab.isPinned = role == TabRole::core || role == TabRole::global;
}

} // namespace Quorvel::ModeDraftRules
