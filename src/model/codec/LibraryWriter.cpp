#include "model/Enums.h"
#include "model/LargeBuffers.h"
#include "model/ModelCodec.h"
#include "model/codec/Calendar.h"
#include "model/codec/JsonNumbers.h"
#include "model/codec/TextForms.h"

#include <cmath>

namespace Quorvel {

using namespace Qt::StringLiterals;
using namespace Codec;

// The whole library is written straight to text rather than through QJsonObject, which costs
// several allocations per value. The text is byte for byte what QJsonDocument makes of toJson():
// keys in the same sorted order, the same escapes, number forms and indentation (the tests and
// the fuzz target hold the two paths to that).

namespace {

class LibraryWriter {
public:
    LibraryWriter(JsonFormat format, const CodecOptions &options, qsizetype expectedSize)
        : m_compact(format == JsonFormat::compact)
        , m_options(options)
    {
        m_out.reserve(expectedSize);
        preferLargePages(m_out.data(), m_out.capacity());
    }

    QByteArray finish(const PersistedState &state)
    {
        library(state);
        if (!m_compact)
            m_out.append('\n');
        return std::move(m_out);
    }

private:
    // ---- structure

    void open(char bracket)
    {
        m_out.append(bracket);
        if (!m_compact)
            m_out.append('\n');
        ++m_depth;
        m_empty = true;
    }

    void close(char bracket)
    {
        if (!m_empty && !m_compact)
            m_out.append('\n');
        --m_depth;
        indent();
        m_out.append(bracket);
        m_empty = false;
    }

    void indent()
    {
        if (!m_compact)
            m_out.append(4 * m_depth, ' ');
    }

    void separate()
    {
        if (!m_empty)
            m_out.append(m_compact ? QByteArrayView(",") : QByteArrayView(",\n"));
        m_empty = false;
        indent();
    }

    void key(QLatin1StringView name)
    {
        separate();
        m_out.append('"');
        m_out.append(name.data(), name.size());
        m_out.append(m_compact ? QByteArrayView("\":") : QByteArrayView("\": "));
    }

    void keyText(QStringView name)
    {
        separate();
        string(name);
        m_out.append(m_compact ? QByteArrayView(":") : QByteArrayView(": "));
    }

    void element() { separate(); }

    // ---- values

    void boolean(bool value) { m_out.append(value ? QByteArrayView("true") : QByteArrayView("false")); }

    void integer(qint64 value)
    {
        char digits[24];
        char *end = digits + sizeof digits;
        char *p = end;
        quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
        do {
            *--p = char('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude);
        if (value < 0)
            *--p = '-';
        m_out.append(p, end - p);
    }

    // The JSON layer holds a whole number up to 2^53 as an integer and writes it with all its
    // digits; any other number in its shortest round-trip form.
    void number(double value)
    {
        const double d = finiteNumber(value).toDouble();
        if (std::fabs(d) <= exactDoubleLimit && d == std::trunc(d))
            integer(qint64(d));
        else
            m_out.append(QByteArray::number(d, 'g', QLocale::FloatingPointShortest));
    }

    void uuid(const QUuid &id)
    {
        char text[uuidTextLength + 2];
        text[0] = '"';
        writeUuidText(id, text + 1);
        text[uuidTextLength + 1] = '"';
        m_out.append(text, sizeof text);
    }

    void time(const QDateTime &value)
    {
        if (m_options.timeEncoding == TimeEncoding::secondsSinceReferenceDate) {
            number(double(writableMSecs(value) - referenceDateMSecs) / 1000.0);
            return;
        }
        char text[timeTextLength + 2];
        text[0] = '"';
        writeTimeText(value, text + 1);
        text[timeTextLength + 1] = '"';
        m_out.append(text, sizeof text);
    }

    template<typename E> void enumeration(E value) { string(enumText(value)); }

    // UTF-8 with JSON escapes: the short forms for quote, backslash and the usual controls, \u00xx
    // for other controls, and \uxxxx for a surrogate without its partner.
    void string(QStringView text)
    {
        static constexpr char hex[] = "0123456789abcdef";
        m_out.append('"');
        const char16_t *p = text.utf16();
        const char16_t *const end = p + text.size();
        while (p != end) {
            const char16_t *run = p;
            while (p != end && *p >= 0x20 && *p < 0x80 && *p != u'"' && *p != u'\\')
                ++p;
            if (p != run) {
                const qsizetype start = m_out.size();
                m_out.resize(start + (p - run));
                char *out = m_out.data() + start;
                for (const char16_t *c = run; c != p; ++c)
                    *out++ = char(*c);
            }
            if (p == end)
                break;
            // Any other character but a surrogate needs no escape either: a run of them (most of a
            // Cyrillic name, which may be megabytes) is written straight, two or three bytes each.
            const char16_t *wide = p;
            while (p != end && *p >= 0x80 && !QChar::isSurrogate(*p))
                ++p;
            if (p != wide) {
                const qsizetype start = m_out.size();
                m_out.resize(start + 3 * (p - wide));
                char *out = m_out.data() + start;
                for (const char16_t *c = wide; c != p; ++c) {
                    if (*c < 0x800) {
                        *out++ = char(0xC0 | (*c >> 6));
                    } else {
                        *out++ = char(0xE0 | (*c >> 12));
                        *out++ = char(0x80 | ((*c >> 6) & 0x3F));
                    }
                    *out++ = char(0x80 | (*c & 0x3F));
                }
                m_out.truncate(out - m_out.constData());
                continue;
            }
            const char16_t u = *p++;
            if (u < 0x80) {
                m_out.append('\\');
                switch (u) {
                case u'"':
                    m_out.append('"');
                    break;
                case u'\\':
                    m_out.append('\\');
                    break;
                case u'\b':
                    m_out.append('b');
                    break;
                case u'\f':
                    m_out.append('f');
                    break;
                case u'\n':
                    m_out.append('n');
                    break;
                case u'\r':
                    m_out.append('r');
                    break;
                case u'\t':
                    m_out.append('t');
                    break;
                default: {
                    const char escape[] = { 'u', '0', '0', hex[u >> 4], hex[u & 0xF] };
                    m_out.append(escape, sizeof escape);
                }
                }
            } else if (QChar::isHighSurrogate(u) && p != end && QChar::isLowSurrogate(*p)) {
                const char32_t c = QChar::surrogateToUcs4(u, *p++);
                const char bytes[] = { char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)),
                    char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F)) };
                m_out.append(bytes, sizeof bytes);
            } else {
                // A surrogate without its partner.
                const char escape[]
                    = { '\\', 'u', hex[u >> 12], hex[(u >> 8) & 0xF], hex[(u >> 4) & 0xF], hex[u & 0xF] };
                m_out.append(escape, sizeof escape);
            }
        }
        m_out.append('"');
    }

    void stringList(const QStringList &list)
    {
        open('[');
        for (const QString &item : list) {
            element();
            string(item);
        }
        close(']');
    }

    template<typename T> void records(const QList<T> &list, void (LibraryWriter::*write)(const T &))
    {
        open('[');
        for (const T &item : list) {
            element();
            (this->*write)(item);
        }
        close(']');
    }

    // ---- records, each with its keys in sorted order

    void tab(const BrowserTab &v)
    {
        open('{');
        if (v.browserNativeID) {
            key("browserNativeID"_L1);
            string(*v.browserNativeID);
        }
        if (v.customIconPath) {
            key("customIconPath"_L1);
            string(*v.customIconPath);
        }
        key("domain"_L1);
        string(v.domain);
        if (v.estimatedMemoryMB) {
            key("estimatedMemoryMB"_L1);
            integer(*v.estimatedMemoryMB);
        }
        if (v.groupName) {
            key("groupName"_L1);
            string(*v.groupName);
        }
        key("id"_L1);
        uuid(v.id);
        key("isPinned"_L1);
        boolean(v.isPinned);
        key("isSleeping"_L1);
        boolean(v.isSleeping);
        key("lastActiveAt"_L1);
        time(v.lastActiveAt);
        if (v.lastRestoredAt) {
            key("lastRestoredAt"_L1);
            time(*v.lastRestoredAt);
        }
        if (v.postponedUntil) {
            key("postponedUntil"_L1);
            time(*v.postponedUntil);
        }
        key("role"_L1);
        enumeration(v.role);
        key("title"_L1);
        string(v.title);
        key("url"_L1);
        string(v.url);
        close('}');
    }

    void focusPolicy(const FocusPolicy &v)
    {
        open('{');
        key("allowedDomains"_L1);
        stringList(v.allowedDomains);
        key("blockedDomains"_L1);
        stringList(v.blockedDomains);
        key("confirmDomains"_L1);
        stringList(v.confirmDomains);
        if (v.dailyLimitMinutes) {
            key("dailyLimitMinutes"_L1);
            integer(*v.dailyLimitMinutes);
        }
        key("disableAutoplay"_L1);
        boolean(v.disableAutoplay);
        close('}');
    }

    void memoryPolicy(const MemoryPolicy &v)
    {
        open('{');
        key("archiveOnExit"_L1);
        boolean(v.archiveOnExit);
        key("keepCoreActive"_L1);
        boolean(v.keepCoreActive);
        key("sleepAfterMinutes"_L1);
        integer(v.sleepAfterMinutes);
        close('}');
    }

    void mode(const WorkMode &v)
    {
        open('{');
        if (v.accentHex) {
            key("accentHex"_L1);
            string(*v.accentHex);
        }
        if (v.customIconPath) {
            key("customIconPath"_L1);
            string(*v.customIconPath);
        }
        key("focusPolicy"_L1);
        focusPolicy(v.focusPolicy);
        key("id"_L1);
        uuid(v.id);
        key("isArchived"_L1);
        boolean(v.isArchived);
        key("memoryPolicy"_L1);
        memoryPolicy(v.memoryPolicy);
        key("name"_L1);
        string(v.name);
        if (v.parentModeID) {
            key("parentModeID"_L1);
            uuid(*v.parentModeID);
        }
        key("sessionGoal"_L1);
        string(v.sessionGoal);
        key("shortcut"_L1);
        string(v.shortcut);
        key("strategy"_L1);
        enumeration(v.strategy);
        key("symbol"_L1);
        string(v.symbol);
        key("tabs"_L1);
        records(v.tabs, &LibraryWriter::tab);
        key("updatedAt"_L1);
        time(v.updatedAt);
        close('}');
    }

    void snapshot(const Snapshot &v)
    {
        open('{');
        if (v.activeTabID) {
            key("activeTabID"_L1);
            uuid(*v.activeTabID);
        }
        key("createdAt"_L1);
        time(v.createdAt);
        key("id"_L1);
        uuid(v.id);
        key("modeID"_L1);
        uuid(v.modeID);
        key("tabs"_L1);
        records(v.tabs, &LibraryWriter::tab);
        close('}');
    }

    void historyEvent(const HistoryEvent &v)
    {
        open('{');
        if (v.closedTabID) {
            key("closedTabID"_L1);
            uuid(*v.closedTabID);
        }
        key("createdAt"_L1);
        time(v.createdAt);
        key("detail"_L1);
        string(v.detail);
        key("id"_L1);
        uuid(v.id);
        key("kind"_L1);
        enumeration(v.kind);
        if (v.snapshotID) {
            key("snapshotID"_L1);
            uuid(*v.snapshotID);
        }
        key("title"_L1);
        string(v.title);
        close('}');
    }

    void automationRule(const AutomationRule &v)
    {
        open('{');
        key("detail"_L1);
        string(v.detail);
        if (v.domain) {
            key("domain"_L1);
            string(*v.domain);
        }
        key("enabled"_L1);
        boolean(v.enabled);
        if (v.hour) {
            key("hour"_L1);
            integer(*v.hour);
        }
        key("id"_L1);
        uuid(v.id);
        if (v.idleMinutes) {
            key("idleMinutes"_L1);
            integer(*v.idleMinutes);
        }
        if (v.minute) {
            key("minute"_L1);
            integer(*v.minute);
        }
        key("requiresApproval"_L1);
        boolean(v.requiresApproval);
        if (v.sourceDomain) {
            key("sourceDomain"_L1);
            string(*v.sourceDomain);
        }
        if (v.targetModeID) {
            key("targetModeID"_L1);
            uuid(*v.targetModeID);
        }
        key("title"_L1);
        string(v.title);
        key("trigger"_L1);
        enumeration(v.trigger);
        if (v.urlPathContains) {
            key("urlPathContains"_L1);
            string(*v.urlPathContains);
        }
        close('}');
    }

    void syncMetadata(const SyncMetadata &v)
    {
        open('{');
        key("deviceID"_L1);
        string(v.deviceID);
        key("modifiedAt"_L1);
        time(v.modifiedAt);
        key("revision"_L1);
        integer(checkedRevision(v.revision));
        close('}');
    }

    void modeUsage(const ModeUsageByDay &days)
    {
        open('{');
        for (auto day = days.constBegin(); day != days.constEnd(); ++day) {
            keyText(day.key());
            open('[');
            for (auto usage = day->constBegin(); usage != day->constEnd(); ++usage) {
                element();
                uuid(usage.key());
                element();
                number(usage.value());
            }
            close(']');
        }
        close('}');
    }

    void library(const PersistedState &v)
    {
        m_out.append(m_compact ? QByteArrayView("{") : QByteArrayView("{\n"));
        m_depth = 1;
        m_empty = true;
        key("activeModeID"_L1);
        uuid(v.activeModeID);
        key("automations"_L1);
        records(v.automations, &LibraryWriter::automationRule);
        key("history"_L1);
        records(v.history, &LibraryWriter::historyEvent);
        key("inbox"_L1);
        records(v.inbox, &LibraryWriter::tab);
        if (!v.modeUsageByDay.isEmpty()) {
            key("modeUsageByDay"_L1);
            modeUsage(v.modeUsageByDay);
        }
        key("modes"_L1);
        records(v.modes, &LibraryWriter::mode);
        if (!v.recentlyClosedTabs.isEmpty()) {
            key("recentlyClosedTabs"_L1);
            records(v.recentlyClosedTabs, &LibraryWriter::tab);
        }
        key("schemaVersion"_L1);
        integer(v.schemaVersion);
        key("selectedBrowser"_L1);
        enumeration(v.selectedBrowser);
        key("snapshots"_L1);
        records(v.snapshots, &LibraryWriter::snapshot);
        if (v.syncMetadata) {
            key("syncMetadata"_L1);
            syncMetadata(*v.syncMetadata);
        }
        m_out.append(m_compact ? QByteArrayView("}") : QByteArrayView("\n}"));
    }

    QByteArray m_out;
    const bool m_compact;
    const CodecOptions &m_options;
    int m_depth = 0;
    bool m_empty = true; // nothing written yet inside the innermost open object or array
};

// A first guess of the text's size, so the buffer rarely grows.
qsizetype expectedLibrarySize(const PersistedState &state, JsonFormat format)
{
    qsizetype tabs = state.inbox.size() + state.recentlyClosedTabs.size();
    for (const WorkMode &mode : state.modes)
        tabs += mode.tabs.size();
    for (const Snapshot &snapshot : state.snapshots)
        tabs += snapshot.tabs.size();
    // A name is short as a rule, but one of megabytes would make the buffer grow, and copy, a few
    // times over; most names are Cyrillic, two bytes a character.
    qsizetype names = 0;
    for (const WorkMode &mode : state.modes)
        names += 2 * mode.name.size();
    const qsizetype compact = 1024 + tabs * 400 + state.modes.size() * 600 + state.history.size() * 300
        + state.modeUsageByDay.size() * state.modes.size() * 60 + names;
    return format == JsonFormat::compact ? compact : compact * 2;
}

} // namespace

// ---- Documents --------------------------------------------------------------------------------

QByteArray encodeLibrary(const PersistedState &state, JsonFormat format, const CodecOptions &options)
{
    return LibraryWriter(format, options, expectedLibrarySize(state, format)).finish(state);
}

} // namespace Quorvel
