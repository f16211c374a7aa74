#include "model/codec/JsonByteReader.h"

#include "model/HexDigits.h"
#include "model/LargeBuffers.h"

#include <QByteArray>
#include <QSysInfo>

#include <algorithm>
#include <cstring>
#include <optional>
#include <system_error>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#define QUORVEL_SIXTEEN_BYTES 1
#endif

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
// buffer: a name of megabytes would otherwise be written twice into memory touched for the first
// time, which costs more than decoding it.
constexpr qsizetype directDecodeBytes = 4096;

// Text from this long on may be decoded on a thread of its own: a name of megabytes takes
// milliseconds, a thread a fraction of one.
constexpr qsizetype asideBytes = 1024 * 1024;
constexpr qsizetype asideThreads = 2;

constexpr quint64 everyByte = 0x0101010101010101ULL;
constexpr quint64 highBits = 0x8080808080808080ULL;

quint64 word(const char *bytes)
{
    quint64 value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// How many bytes of a word have their high bit set, from a word with no other bits set.
int highBitCount(quint64 marks)
{
    return int(((marks >> 7) * everyByte) >> 56);
}

// At least as many UTF-16 units as decoding the bytes can give: one for every byte that is no
// UTF-8 continuation, two for a lead of four bytes. Escapes only shorten the text.
int unitsInWord(quint64 w)
{
    const quint64 continuations = w & ~(w << 1) & highBits;
    const quint64 fourByteLeads = w & (w << 1) & (w << 2) & (w << 3) & highBits;
    return 8 - highBitCount(continuations) + highBitCount(fourByteLeads);
}

int unitsInByte(uchar c)
{
    return (isContinuation(c) ? 0 : 1) + (c >= 0xf0 ? 1 : 0);
}

// What one pass over a string's bytes finds: whether any has its high bit set, whether any is a
// backslash, and, when asked, the bound on its UTF-16 units. Eight bytes at a time and without a
// branch.
struct TextScan {
    quint64 high = 0;
    bool backslash = false;
    qsizetype units = 0;
};

template <bool countUnits>
TextScan scanText(const char *bytes, qsizetype size)
{
    TextScan scan;
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        const quint64 w = word(bytes + i);
        scan.high |= w;
        // Some byte equals the backslash exactly when some byte of this is zero.
        const quint64 differs = w ^ (everyByte * '\\');
        scan.backslash |= ((differs - everyByte) & ~differs & highBits) != 0;
        if constexpr (countUnits)
            scan.units += unitsInWord(w);
    }
    for (; i < size; ++i) {
        scan.high |= uchar(bytes[i]);
        scan.backslash |= bytes[i] == '\\';
        if constexpr (countUnits)
            scan.units += unitsInByte(uchar(bytes[i]));
    }
    return scan;
}

// scanText<true> for a text of kilobytes or more: sixteen bytes at a time where the processor can.
TextScan scanLongText(const char *bytes, qsizetype size)
{
#ifdef QUORVEL_SIXTEEN_BYTES
    const __m128i zero = _mm_setzero_si128();
    const __m128i backslashes = _mm_set1_epi8('\\');
    // Compared as signed bytes: continuations (0x80 to 0xbf) lie below 0xc0, and leads of four
    // bytes (0xf0 and above) between 0xef and zero.
    const __m128i continuationEnd = _mm_set1_epi8(char(0xc0));
    const __m128i fourByteStart = _mm_set1_epi8(char(0xef));
    const auto byteSum = [&](__m128i counts) {
        const __m128i sums = _mm_sad_epu8(counts, zero);
        return qsizetype(_mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    };
    __m128i high = zero;
    __m128i backslash = zero;
    qsizetype units = 0;
    qsizetype i = 0;
    while (size - i >= 16) {
        // Counted a byte per lane, and added up before a lane can pass 255.
        const qsizetype blocks = std::min<qsizetype>((size - i) / 16, 255);
        __m128i continuations = zero;
        __m128i fourByteLeads = zero;
        for (qsizetype block = 0; block < blocks; ++block, i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i));
            high = _mm_or_si128(high, v);
            backslash = _mm_or_si128(backslash, _mm_cmpeq_epi8(v, backslashes));
            continuations = _mm_sub_epi8(continuations, _mm_cmplt_epi8(v, continuationEnd));
            fourByteLeads = _mm_sub_epi8(
                fourByteLeads, _mm_and_si128(_mm_cmpgt_epi8(v, fourByteStart), _mm_cmplt_epi8(v, zero)));
        }
        units += 16 * blocks - byteSum(continuations) + byteSum(fourByteLeads);
    }
    TextScan scan = scanText<true>(bytes + i, size - i);
    scan.high |= _mm_movemask_epi8(high) ? highBits : 0;
    scan.backslash |= _mm_movemask_epi8(backslash) != 0;
    scan.units += units;
    return scan;
#else
    return scanText<true>(bytes, size);
#endif
}

// A string of `units` characters yet to be written; a large one on large pages of its own.
QString uninitialisedText(qsizetype units)
{
    QString text;
    const qsizetype lead = reserveOnLargePages(text, units);
    text.resize(lead + units);
    text.remove(0, lead);
    return text;
}

} // namespace

JsonByteReader::JsonByteReader(QByteArrayView bytes)
    : m_data(bytes.data())
    , m_size(bytes.size())
{
}

JsonByteReader::~JsonByteReader()
{
    firstTextFailure();
}

void JsonByteReader::decodeLongTextsAside()
{
    m_decodesAside = true;
}

std::optional<JsonSyntaxError> JsonByteReader::firstTextFailure()
{
    std::optional<JsonSyntaxError> first;
    for (const std::unique_ptr<AsideText> &aside : m_aside) {
        if (aside->decoding.joinable())
            aside->decoding.join();
        if (!first)
            first = aside->failure;
    }
    return first;
}

// Valid UTF-8 without escapes decodes to exactly as many units as its bound (TextScan), so the
// string is made at its final length before a character is decoded.
QString JsonByteReader::decodeAside(qsizetype begin, qsizetype end, qsizetype units)
{
    // A document of many such texts decodes a few at a time, not with a thread for each.
    qsizetype running = 0;
    for (const std::unique_ptr<AsideText> &aside : m_aside)
        running += aside->decoding.joinable() ? 1 : 0;
    for (const std::unique_ptr<AsideText> &aside : m_aside) {
        if (running < asideThreads)
            break;
        if (aside->decoding.joinable()) {
            aside->decoding.join();
            --running;
        }
    }
    AsideText *job = m_aside.emplace_back(std::make_unique<AsideText>()).get();
    job->text = uninitialisedText(units);
    const auto decode = [job, data = m_data, begin, end, out = reinterpret_cast<char16_t *>(job->text.data()),
                            units = job->text.size(), capacity = job->text.capacity()] {
        try {
            const FreshPages pages(out, capacity * qsizetype(sizeof(char16_t)));
            if (decodeText(data, begin, end, out) != units)
                throw JsonSyntaxError { "invalid UTF8 string", begin };
        } catch (const JsonSyntaxError &error) {
            job->failure = error;
        }
    };
    try {
        job->decoding = std::thread(decode);
    } catch (const std::system_error &) {
        // No thread to be had: decoded here, as a shorter text is.
        decode();
    }
    return job->text;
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
    const auto [end, plain, escaped, units] = stringEnd();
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
    // A text long enough to be decoded into a string of its own is counted in the same pass: the
    // string is made at its length before it is decoded.
    const bool counts = end - begin > directDecodeBytes;
    const TextScan scan
        = counts ? scanLongText(m_data + begin, end - begin) : scanText<false>(m_data + begin, end - begin);
    const bool backslash = scan.backslash;
    if (backslash) {
        end = begin;
        while (end < m_size && m_data[end] != '"')
            end += m_data[end] == '\\' ? 2 : 1;
        if (end >= m_size) {
            m_pos = m_size;
            syntaxError("unterminated string");
        }
    }
    m_pos = end + 1;
    // QJsonDocument wants something after every string; a document cannot end in one anyway.
    if (m_pos >= m_size)
        syntaxError("unterminated string");
    // With escapes the first quote may not have been the last, and the count is taken anew.
    return { end, !(scan.high & highBits) && !backslash, backslash, counts && !backslash ? scan.units : -1 };
}

// Decodes the text between the quotes, checking the UTF-8 as QJsonDocument does: overlong forms,
// surrogates and anything beyond U+10FFFF are refused; escapes may produce any UTF-16 unit,
// including a lone surrogate. Returns the number of units written (never more than the bytes).
qsizetype JsonByteReader::decodeString(qsizetype begin, qsizetype end, char16_t *out, bool dropMark)
{
    if (dropMark && startsWithMark(begin, end))
        begin += 3;
    try {
        return decodeText(m_data, begin, end, out);
    } catch (const JsonSyntaxError &error) {
        m_pos = error.offset;
        throw;
    }
}

// The work of decodeString, on any thread: it touches nothing but the bytes and the output.
qsizetype JsonByteReader::decodeText(const char *data, qsizetype begin, qsizetype end, char16_t *out)
{
    const auto *bytes = reinterpret_cast<const uchar *>(data);
    qsizetype n = 0;
    qsizetype i = begin;
    const auto invalid = [](qsizetype at, const char *reason) { throw JsonSyntaxError { reason, at }; };
    while (i < end) {
        // Cyrillic eight or four characters at a time: sixteen or eight bytes that are two-byte
        // forms, lead and continuation in turn, none of them overlong (a lead of 0xc0 or 0xc1).
#ifdef QUORVEL_SIXTEEN_BYTES
        if (end - i >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
            // In each 16-bit lane the lead is the low byte and its continuation the high one.
            const __m128i formed
                = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(short(0xc0e0))), _mm_set1_epi16(short(0x80c0)));
            const __m128i overlong = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(0x001e)), _mm_setzero_si128());
            if (_mm_movemask_epi8(formed) == 0xffff && _mm_movemask_epi8(overlong) == 0) {
                const __m128i units = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(v, _mm_set1_epi16(0x001f)), 6),
                    _mm_and_si128(_mm_srli_epi16(v, 8), _mm_set1_epi16(0x003f)));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out + n), units);
                n += 8;
                i += 16;
                continue;
            }
        }
#endif
        if (QSysInfo::ByteOrder == QSysInfo::LittleEndian && end - i >= 8) {
            const quint64 w = word(data + i);
            const quint64 leads = w & 0x001f001f001f001fULL;
            const quint64 notOverlong = (((leads >> 1) & 0x000f000f000f000fULL) + 0x7fff7fff7fff7fffULL);
            if ((w & 0xc0e0c0e0c0e0c0e0ULL) == 0x80c080c080c080c0ULL
                && (notOverlong & 0x8000800080008000ULL) == 0x8000800080008000ULL) {
                const quint64 units = leads << 6 | ((w >> 8) & 0x003f003f003f003fULL);
                std::memcpy(out + n, &units, sizeof units);
                n += 4;
                i += 8;
                continue;
            }
        }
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
                    const int digit = hexDigitValue(uchar(data[i + k]));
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
    const auto [end, plain, escaped, units] = stringEnd();
    if (plain)
        return QString::fromLatin1(m_data + begin, end - begin);
    if (m_decodesAside && !escaped && end - begin >= asideBytes) {
        // The mark's three bytes counted as one unit.
        const bool mark = startsWithMark(begin, end);
        return decodeAside(mark ? begin + 3 : begin, end, mark ? units - 1 : units);
    }
    if (end - begin > directDecodeBytes) {
        QString text = uninitialisedText(units >= 0 ? units : scanLongText(m_data + begin, end - begin).units);
        qsizetype decoded = 0;
        {
            // Without escapes the bound is the text's length: every page of it will be written.
            std::optional<FreshPages> pages;
            if (!escaped)
                pages.emplace(text.data(), text.capacity() * qsizetype(sizeof(QChar)));
            else
                preferLargePages(text.data(), text.capacity() * qsizetype(sizeof(QChar)));
            decoded = decodeString(begin, end, reinterpret_cast<char16_t *>(text.data()), true);
        }
        text.truncate(decoded);
        return text;
    }
    char16_t *out = buffer(end - begin);
    return QString(reinterpret_cast<const QChar *>(out), decodeString(begin, end, out, true));
}

QStringView JsonByteReader::stringView()
{
    const qsizetype begin = m_pos + 1;
    const auto [end, plain, escaped, units] = stringEnd();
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
