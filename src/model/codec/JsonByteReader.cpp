#include "model/codec/JsonByteReader.h"

#include "model/HexDigits.h"

#include <QByteArray>

#include <cstring>

namespace Quorvel::Codec {

namespace {

// QJsonDocument refuses documents nested deeper than this; so does the reader, which keeps the
// skipping of unknown values iterative so that no depth can exhaust the stack.
constexpr int nestingLimit = 1024;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isContinuation(uchar c)
{
    return (c & 0xc0) == 0x80;
}

// Text longer than this is decoded straight into its own string instead of through the reader's
// buffer, which would be copied once more.
constexpr qsizetype directDecodeBytes = 4096;

} // namespace

JsonByteReader::JsonByteReader(QByteArrayView bytes)
    : m_data(bytes.data())
    , m_size(bytes.size())
{
}

void JsonByteReader::syntaxError(const char *reason) const
{
    throw JsonSyntaxError { reason, m_pos };
}

bool JsonByteReader::eatSpace()
{
    while (m_pos < m_size) {
        const char c = m_data[m_pos];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            break;
        ++m_pos;
    }
    return m_pos < m_size;
}

JsonKind JsonByteReader::beginDocument()
{
    // A byte order mark is passed over only when something follows it, as QJsonDocument does.
    if (m_size > 3 && uchar(m_data[0]) == 0xef && uchar(m_data[1]) == 0xbb && uchar(m_data[2]) == 0xbf)
        m_pos = 3;
    if (eatSpace()) {
        if (m_data[m_pos] == '{')
            return JsonKind::object;
        if (m_data[m_pos] == '[')
            return JsonKind::array;
    }
    syntaxError("expected an object or an array");
}

void JsonByteReader::endDocument()
{
    if (eatSpace())
        syntaxError("garbage at the end of the document");
}

JsonKind JsonByteReader::kind()
{
    switch (m_data[m_pos]) {
    case 'n':
        return JsonKind::null;
    case 't':
    case 'f':
        return JsonKind::boolean;
    case '"':
        return JsonKind::string;
    case '[':
        return JsonKind::array;
    case '{':
        return JsonKind::object;
    case ',':
    case '}':
    case ']':
        syntaxError("missing value");
    default:
        return JsonKind::number;
    }
}

void JsonByteReader::enter(bool isObject)
{
    ++m_pos;
    if (++m_depth > nestingLimit)
        syntaxError("too deeply nested document");
    m_inObject[std::size_t(m_depth)] = isObject;
}

// The container being read ends here when its closing bracket is next.
bool JsonByteReader::closes(char bracket, const char *unterminated)
{
    if (!eatSpace())
        syntaxError(unterminated);
    if (m_data[m_pos] != bracket)
        return false;
    ++m_pos;
    --m_depth;
    return true;
}

void JsonByteReader::separator(const char *missing, const char *unterminated)
{
    if (m_data[m_pos] != ',')
        syntaxError(missing);
    ++m_pos;
    if (!eatSpace())
        syntaxError(unterminated);
}

bool JsonByteReader::beginObject()
{
    enter(true);
    if (closes('}', "unterminated object"))
        return false;
    readKey();
    return true;
}

bool JsonByteReader::nextMember()
{
    if (closes('}', "unterminated object"))
        return false;
    separator("unterminated object", "unterminated object");
    if (m_data[m_pos] == '}')
        syntaxError("missing member after a comma");
    readKey();
    return true;
}

bool JsonByteReader::beginArray()
{
    enter(false);
    return !closes(']', "unterminated array");
}

bool JsonByteReader::nextElement()
{
    if (closes(']', "unterminated array"))
        return false;
    separator("missing value separator", "unterminated array");
    return true;
}

void JsonByteReader::readKey()
{
    if (m_data[m_pos] != '"')
        syntaxError("unterminated object");
    const qsizetype begin = m_pos + 1;
    const auto [end, plain] = stringEnd();
    m_keyIsPlain = plain;
    if (plain) {
        m_plainKey = QLatin1StringView(m_data + begin, end - begin);
    } else {
        char16_t *out = buffer(end - begin);
        m_decodedKey = QString(reinterpret_cast<const QChar *>(out), decodeString(begin, end, out, false));
        m_keyLosesMark = startsWithMark(begin, end);
    }
    if (!eatSpace() || m_data[m_pos] != ':')
        syntaxError("missing name separator");
    ++m_pos;
    if (!eatSpace())
        syntaxError("unterminated object");
}

bool JsonByteReader::keyIs(QLatin1StringView name) const
{
    return m_keyIsPlain ? name == m_plainKey : m_decodedKey == name;
}

QString JsonByteReader::key() const
{
    return m_keyIsPlain ? QString(m_plainKey) : m_decodedKey;
}

QString JsonByteReader::memberName() const
{
    return m_keyIsPlain || !m_keyLosesMark ? key() : m_decodedKey.sliced(1);
}

// Text without escapes loses a leading byte order mark on its way out of QJsonDocument, though
// its keys are matched with the mark still in place.
bool JsonByteReader::startsWithMark(qsizetype begin, qsizetype end) const
{
    return end - begin >= 3 && uchar(m_data[begin]) == 0xef && uchar(m_data[begin + 1]) == 0xbb
        && uchar(m_data[begin + 2]) == 0xbf && !std::memchr(m_data + begin, '\\', std::size_t(end - begin));
}

// Finds the closing quote of the string at the cursor and moves past it. Most text in a library is
// ASCII without escapes and is copied as it stands.
JsonByteReader::StringExtent JsonByteReader::stringEnd()
{
    const qsizetype begin = m_pos + 1;
    const void *quote = begin < m_size ? std::memchr(m_data + begin, '"', std::size_t(m_size - begin)) : nullptr;
    if (!quote) {
        m_pos = m_size;
        syntaxError("unterminated string");
    }
    qsizetype end = static_cast<const char *>(quote) - m_data;
    const bool backslash = std::memchr(m_data + begin, '\\', std::size_t(end - begin)) != nullptr;
    if (backslash) {
        // The first quote may have been an escaped one.
        end = begin;
        while (end < m_size && m_data[end] != '"')
            end += m_data[end] == '\\' ? 2 : 1;
        if (end >= m_size) {
            m_pos = m_size;
            syntaxError("unterminated string");
        }
    }
    uchar bits = 0;
    for (qsizetype i = begin; i < end; ++i)
        bits |= uchar(m_data[i]);
    m_pos = end + 1;
    // QJsonDocument wants something after every string; a document cannot end in one anyway.
    if (m_pos >= m_size)
        syntaxError("unterminated string");
    return { end, !(bits & 0x80) && !backslash };
}

// Decodes the text between the quotes, checking the UTF-8 as QJsonDocument does: overlong forms,
// surrogates and anything beyond U+10FFFF are refused; escapes may produce any UTF-16 unit,
// including a lone surrogate. Returns the number of units written (never more than the bytes).
qsizetype JsonByteReader::decodeString(qsizetype begin, qsizetype end, char16_t *out, bool dropMark)
{
    if (dropMark && startsWithMark(begin, end))
        begin += 3;
    const auto *bytes = reinterpret_cast<const uchar *>(m_data);
    qsizetype n = 0;
    qsizetype i = begin;
    const auto invalid = [this](qsizetype at, const char *reason) {
        m_pos = at;
        throw JsonSyntaxError { reason, at };
    };
    while (i < end) {
        const uchar c = bytes[i];
        if (c < 0x80) {
            if (c != '\\') {
                out[n++] = c;
                ++i;
                continue;
            }
            const uchar escaped = bytes[i + 1];
            i += 2;
            switch (escaped) {
            case 'b':
                out[n++] = 0x8;
                break;
            case 'f':
                out[n++] = 0xc;
                break;
            case 'n':
                out[n++] = 0xa;
                break;
            case 'r':
                out[n++] = 0xd;
                break;
            case 't':
                out[n++] = 0x9;
                break;
            case 'u': {
                if (end - i < 4)
                    invalid(i, "invalid escape sequence");
                char16_t unit = 0;
                for (int k = 0; k < 4; ++k) {
                    const int digit = hexDigitValue(bytes[i + k]);
                    if (digit < 0)
                        invalid(i + k, "invalid escape sequence");
                    unit = char16_t(unit << 4 | digit);
                }
                out[n++] = unit;
                i += 4;
                break;
            }
            default:
                // Any other character stands for itself, as QJsonDocument reads it.
                out[n++] = escaped;
                break;
            }
            continue;
        }
        // Two bytes: most of any text outside ASCII here (Cyrillic), so it skips the general
        // form below.
        if (c >= 0xc2 && c < 0xe0 && end - i >= 2 && isContinuation(bytes[i + 1])) {
            out[n++] = char16_t((c & 0x1f) << 6 | (bytes[i + 1] & 0x3f));
            i += 2;
            continue;
        }
        char32_t point = 0;
        int length = 0;
        if (c >= 0xc2 && c < 0xe0) {
            point = c & 0x1f;
            length = 2;
        } else if (c >= 0xe0 && c < 0xf0) {
            point = c & 0x0f;
            length = 3;
        } else if (c >= 0xf0 && c < 0xf5) {
            point = c & 0x07;
            length = 4;
        } else {
            invalid(i, "invalid UTF8 string");
        }
        if (end - i < length)
            invalid(i, "invalid UTF8 string");
        for (int k = 1; k < length; ++k) {
            if (!isContinuation(bytes[i + k]))
                invalid(i, "invalid UTF8 string");
            point = point << 6 | (bytes[i + k] & 0x3f);
        }
        if ((length == 3 && (point < 0x800 || (point >= 0xd800 && point <= 0xdfff)))
            || (length == 4 && (point < 0x10000 || point > 0x10ffff)))
            invalid(i, "invalid UTF8 string");
        if (point >= 0x10000) {
            out[n++] = char16_t(0xd800 + ((point - 0x10000) >> 10));
            out[n++] = char16_t(0xdc00 + ((point - 0x10000) & 0x3ff));
        } else {
            out[n++] = char16_t(point);
        }
        i += length;
    }
    return n;
}

char16_t *JsonByteReader::buffer(qsizetype size)
{
    if (size > m_bufferSize) {
        m_bufferSize = qMax(size, qsizetype(256));
        m_buffer = std::make_unique_for_overwrite<char16_t[]>(std::size_t(m_bufferSize));
    }
    return m_buffer.get();
}

QString JsonByteReader::string()
{
    const qsizetype begin = m_pos + 1;
    const auto [end, plain] = stringEnd();
    if (plain)
        return QString::fromLatin1(m_data + begin, end - begin);
    if (end - begin > directDecodeBytes) {
        // Decoding never gives more units than there are bytes.
        QString text(end - begin, Qt::Uninitialized);
        text.truncate(decodeString(begin, end, reinterpret_cast<char16_t *>(text.data()), true));
        return text;
    }
    char16_t *out = buffer(end - begin);
    return QString(reinterpret_cast<const QChar *>(out), decodeString(begin, end, out, true));
}

QStringView JsonByteReader::stringView()
{
    const qsizetype begin = m_pos + 1;
    const auto [end, plain] = stringEnd();
    char16_t *out = buffer(end - begin);
    if (!plain)
        return QStringView(out, decodeString(begin, end, out, true));
    for (qsizetype i = begin; i < end; ++i)
        out[i - begin] = uchar(m_data[i]);
    return QStringView(out, end - begin);
}

void JsonByteReader::literal(const char *rest, qsizetype length)
{
    const qsizetype at = m_pos + 1;
    // Like QJsonDocument, insist on one more byte after the word; a document cannot end there.
    if (m_size - at < length + 1 || std::memcmp(m_data + at, rest, std::size_t(length)) != 0)
        syntaxError("illegal value");
    m_pos = at + length;
}

bool JsonByteReader::boolean()
{
    if (m_data[m_pos] == 't') {
        literal("rue", 3);
        return true;
    }
    literal("alse", 4);
    return false;
}

// The number forms and conversions of QJsonDocument: its lenient scan (".5" and "1." pass), then
// an integer when the text is one that fits 64 bits, else a double, which is held as an integer
// again when it is integral and fits. A double that overflows or underflows is refused.
JsonNumber JsonByteReader::number()
{
    const qsizetype start = m_pos;
    qsizetype i = start;
    const bool negative = i < m_size && m_data[i] == '-';
    if (negative)
        ++i;
    const qsizetype digitsStart = i;
    if (i < m_size && m_data[i] == '0') {
        ++i;
    } else {
        while (i < m_size && isDigit(m_data[i]))
            ++i;
    }
    const qsizetype digits = i - digitsStart;
    bool integral = true;
    if (i < m_size && m_data[i] == '.') {
        integral = false;
        ++i;
        while (i < m_size && isDigit(m_data[i]))
            ++i;
    }
    if (i < m_size && (m_data[i] == 'e' || m_data[i] == 'E')) {
        integral = false;
        ++i;
        if (i < m_size && (m_data[i] == '-' || m_data[i] == '+'))
            ++i;
        while (i < m_size && isDigit(m_data[i]))
            ++i;
    }
    m_pos = i;
    if (i >= m_size)
        syntaxError("invalid termination by number");

    JsonNumber result;
    if (integral && digits > 0 && digits <= 18) {
        qint64 value = 0;
        for (qsizetype k = digitsStart; k < i; ++k)
            value = value * 10 + (m_data[k] - '0');
        result.isInteger = true;
        result.integer = negative ? -value : value;
        result.value = double(result.integer);
        return result;
    }
    const QByteArray text = QByteArray::fromRawData(m_data + start, i - start);
    bool ok = false;
    const qlonglong integer = text.toLongLong(&ok);
    if (ok) {
        result.isInteger = true;
        result.integer = integer;
        result.value = double(integer);
        return result;
    }
    const double value = text.toDouble(&ok);
    if (!ok) {
        m_pos = start;
        syntaxError("illegal number");
    }
    result.value = value;
    if (value >= -9223372036854775808.0 && value < 9223372036854775808.0 && double(qint64(value)) == value) {
        result.isInteger = true;
        result.integer = qint64(value);
        result.value = double(result.integer);
    }
    return result;
}

void JsonByteReader::skip()
{
    const int base = m_depth;
    for (;;) {
        switch (kind()) {
        case JsonKind::object:
            if (beginObject())
                continue;
            break;
        case JsonKind::array:
            if (beginArray())
                continue;
            break;
        case JsonKind::string:
            (void)stringView();
            break;
        case JsonKind::number:
            (void)number();
            break;
        case JsonKind::boolean:
            (void)boolean();
            break;
        case JsonKind::null:
        case JsonKind::missing:
            literal("ull", 3);
            break;
        }
        // A value ended: leave every container that ends with it.
        for (;;) {
            if (m_depth == base)
                return;
            if (m_inObject[std::size_t(m_depth)] ? nextMember() : nextElement())
                break;
        }
    }
}

void JsonByteReader::skipFrom(Mark mark)
{
    m_pos = mark.position;
    m_depth = mark.depth;
    skip();
}

} // namespace Quorvel::Codec
