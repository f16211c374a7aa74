#pragma once

// Writes JSON text straight into a byte buffer rather than through QJsonObject, which costs
// several allocations per value. The text is byte for byte what QJsonDocument makes of the same
// values: the same escapes, number forms and indentation; keys must come in the order the JSON
// layer keeps them, sorted. Defined here in full so that the encoder's calls inline. Private to
// the codec.

#include "model/ModelCodec.h"
#include "model/codec/JsonNumbers.h"
#include "model/codec/TextForms.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QLatin1StringView>
#include <QLocale>
#include <QStringView>

#include <cmath>

namespace Quorvel::Codec {

class JsonByteWriter {
public:
    JsonByteWriter(JsonFormat format, qsizetype expectedSize)
        : m_compact(format == JsonFormat::compact)
    {
        m_out.reserve(expectedSize);
    }

    // The text, once the one top-level object is closed.
    QByteArray finish()
    {
        if (!m_compact)
            m_out.append('\n');
        return std::move(m_out);
    }

    // ---- structure

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }

    void key(QLatin1StringView name)
    {
        separate();
        m_out.append('"');
        m_out.append(name.data(), name.size());
        m_out.append(m_compact ? QByteArrayView("\":") : QByteArrayView("\": "));
    }

    // A key that is data rather than a name of the format, so it may need escapes.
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

    void timeText(const QDateTime &value)
    {
        char text[timeTextLength + 2];
        text[0] = '"';
        writeTimeText(value, text + 1);
        text[timeTextLength + 1] = '"';
        m_out.append(text, sizeof text);
    }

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
            qsizetype length = 0;
            while (p != end && *p >= 0x80 && !QChar::isSurrogate(*p))
                length += *p++ < 0x800 ? 2 : 3;
            if (p != wide) {
                const qsizetype start = m_out.size();
                m_out.resize(start + length);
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

private:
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

    QByteArray m_out;
    const bool m_compact;
    int m_depth = 0;
    bool m_empty = true; // nothing written yet inside the innermost open object or array
};

} // namespace Quorvel::Codec
