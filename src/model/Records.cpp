/*
 * Gives the plain records their hashes, tells web pages from protected ones and picks a focus
 * policy's domain list by rule kind. A qHash here starts a HashCombiner from the caller's seed and
 * chains the record's fields through it; lists and nested records go back through qHash, so a
 * mode's hash reaches down to its tabs' fields. Equality is defaulted in the header, so a hash may
 * take in only what equality compares, or equal records could hash apart.
 */
#include "model/Records.h"

#include <QUrl>

namespace Quorvel {

namespace {

// Hashing combines every field in declaration order, the same order equality compares them in.
class HashCombiner {
public:
    explicit HashCombiner(size_t seed)
        : m_seed(seed)
    {
    }

    // Folds the value's own qHash into the running seed. The result depends on the order of the
    // calls, so moving a field changes the hash.
    template<typename T> HashCombiner &add(const T &value)
    {
        m_seed = m_combine(m_seed, value);
        return *this;
    }

    // Being non-templates, these overloads win for their exact types; the int they pass on matches
    // the template exactly and so does not come back to the bool overload.
    HashCombiner &add(bool value) { return add(int(value)); }
    HashCombiner &add(TabRole value) { return add(int(value)); }
    HashCombiner &add(SwitchingStrategy value) { return add(int(value)); }
    HashCombiner &add(BrowserKind value) { return add(int(value)); }
    HashCombiner &add(HistoryEventKind value) { return add(int(value)); }
    HashCombiner &add(AutomationTrigger value) { return add(int(value)); }

    // A held value and nothing must hash apart even when the value hashes like an empty one.
    template<typename T> HashCombiner &add(const std::optional<T> &value)
    {
        // An hour of 0 adds 1 and then 0, while no hour adds a single 0.
        add(value.has_value());
        if (value)
            add(*value);
        return *this;
    }

    size_t result() const { return m_seed; }

private:
    QtPrivate::QHashCombine m_combine;
    size_t m_seed;
};

} // namespace

bool BrowserTab::isProtected() const
{
    // Only ordinary web pages may be closed, archived or counted as stale; anything the parser
    // refuses is treated as internal so that a malformed address is never closed by mistake.
    const QUrl parsed(url, QUrl::StrictMode);
    // An address such as "example.com/a" parses as a valid relative one, so the missing scheme
    // needs its own test; empty text is invalid and counts as protected too.
    if (!parsed.isValid() || parsed.scheme().isEmpty())
        return true;
    const QString scheme = parsed.scheme().toLower();
    return scheme != u"http" && scheme != u"https";
}

// Hands out the member itself, so edits through the reference change this policy; it must not
// outlive the policy.
QStringList &FocusPolicy::domains(FocusRuleKind kind)
{
    switch (kind) {
    case FocusRuleKind::allowed:
        return allowedDomains;
    case FocusRuleKind::blocked:
        return blockedDomains;
    case FocusRuleKind::confirm:
        return confirmDomains;
    }
    // A kind the switch does not list gets the allowed list.
    return allowedDomains;
}

const QStringList &FocusPolicy::domains(FocusRuleKind kind) const
{
    // Casting const away holds only as long as the other overload writes nothing and merely picks
    // a member.
    return const_cast<FocusPolicy *>(this)->domains(kind);
}

size_t qHash(const BrowserTab &value, size_t seed)
{
    return HashCombiner(seed)
        .add(value.id)
        .add(value.browserNativeID)
        .add(value.title)
        .add(value.url)
        .add(value.domain)
        .add(value.role)
        .add(value.isPinned)
        .add(value.isSleeping)
        .add(value.estimatedMemoryMB)
        .add(value.lastActiveAt)
        .add(value.groupName)
        .add(value.customIconPath)
        .add(value.postponedUntil)
        .add(value.lastRestoredAt)
        .result();
}

size_t qHash(const FocusPolicy &value, size_t seed)
{
    return HashCombiner(seed)
        .add(value.allowedDomains)
        .add(value.blockedDomains)
        .add(value.confirmDomains)
        .add(value.disableAutoplay)
        .add(value.dailyLimitMinutes)
        .result();
}

size_t qHash(const MemoryPolicy &value, size_t seed)
{
    return HashCombiner(seed).add(value.sleepAfterMinutes).add(value.archiveOnExit).add(value.keepCoreActive).result();
}

// Any change to a tab, even to its lastActiveAt, changes the mode's hash, so a mode used as a hash
// key must stay unaltered.
size_t qHash(const WorkMode &value, size_t seed)
{
    return HashCombiner(seed)
        .add(value.id)
        .add(value.name)
        .add(value.symbol)
        .add(value.shortcut)
        .add(value.strategy)
        .add(value.sessionGoal)
        .add(value.tabs)
        .add(value.focusPolicy)
        .add(value.memoryPolicy)
        .add(value.isArchived)
        .add(value.updatedAt)
        .add(value.accentHex)
        .add(value.customIconPath)
        .add(value.parentModeID)
        .result();
}

size_t qHash(const Snapshot &value, size_t seed)
{
    return HashCombiner(seed)
        .add(value.id)
        .add(value.modeID)
        .add(value.tabs)
        .add(value.activeTabID)
        .add(value.createdAt)
        .result();
}

// The same identifier held as snapshotID or as closedTabID feeds different sequences: 1, id, 0
// against 0, 1, id.
size_t qHash(const HistoryEvent &value, size_t seed)
{
    return HashCombiner(seed)
        .add(value.id)
        .add(value.kind)
        .add(value.title)
        .add(value.detail)
        .add(value.createdAt)
        .add(value.snapshotID)
        .add(value.closedTabID)
        .result();
}

size_t qHash(const AutomationRule &value, size_t seed)
{
    return HashCombiner(seed)
        .add(value.id)
        .add(value.title)
        .add(value.detail)
        .add(value.trigger)
        .add(value.enabled)
        .add(value.requiresApproval)
        .add(value.targetModeID)
        .add(value.domain)
        .add(value.hour)
        .add(value.minute)
        .add(value.idleMinutes)
        .add(value.urlPathContains)
        .add(value.sourceDomain)
        .result();
}

size_t qHash(const SyncMetadata &value, size_t seed)
{
    return HashCombiner(seed).add(value.revision).add(value.modifiedAt).add(value.deviceID).result();
}

// The status flags count too, so a connection must leave a hash container before one of them
// flips.
size_t qHash(const BrowserConnection &value, size_t seed)
{
    return HashCombiner(seed)
        .add(value.kind)
        .add(value.isInstalled)
        .add(value.isSelected)
        .add(value.extensionConnected)
        .add(value.nativeHostConnected)
        .add(value.version)
        .result();
}

} // namespace Quorvel
