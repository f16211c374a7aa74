/*
 * Turns the text of a script reply into a tree of values, reads those values with coercion, and
 * writes them back as text. parse() runs a Reader over the source; it descends recursively through
 * lists and builds each value with the ScriptValue factories. toSource() walks the tree the other
 * way. The two directions have to agree on escapes, keywords and the difference between whole and
 * real numbers, so a change to one usually needs a change to the other.
 */
#include "ScriptValue.h"

#include <cmath>
#include <limits>

namespace Quorvel {

namespace {

// Each read function starts at m_position and on success leaves it just after what it read. After
// a failure the position means nothing, because one failure gives up the whole text. The position
// is not reset, so a Reader serves one document() call. It only views the source, which must
// outlive it.
class Reader {
public:
    explicit Reader(QStringView source)
        : m_source(source)
    {
    }

    std::optional<ScriptValue> document()
    {
        // The value must span the whole source apart from surrounding space: "7 " is read, "7 8"
        // gives nothing.
        auto value = readValue(0);
        skipSpace();
        if (!value || m_position != m_source.size())
            return std::nullopt;
        return value;
    }

private:
    // Deep enough for any reply a capture produces, shallow enough that a hostile text cannot
    // exhaust the stack.
    static constexpr int maximumDepth = 64;

    void skipSpace()
    {
        while (m_position < m_source.size() && m_source[m_position].isSpace())
            ++m_position;
    }

    // Leaves the position alone when the word does not come next, so a caller can try one word
    // after another.
    bool consume(QStringView word)
    {
        if (m_source.mid(m_position).startsWith(word)) {
            m_position += word.size();
            return true;
        }
        return false;
    }

    bool atWordEnd() const { return m_position >= m_source.size() || !m_source[m_position].isLetterOrNumber(); }

    // A whole keyword only: "truefalse" is neither true nor false.
    bool consumeKeyword(QStringView word)
    {
        const qsizetype start = m_position;
        if (consume(word) && atWordEnd())
            return true;
        m_position = start;
        return false;
    }

    std::optional<ScriptValue> readValue(int depth)
    {
        // The outermost value has depth 0, so 65 nested braces are read if the innermost pair is
        // empty, and a 66th level fails.
        if (depth > maximumDepth)
            return std::nullopt;
        skipSpace();
        if (m_position >= m_source.size())
            return std::nullopt;
        const QChar c = m_source[m_position];
        if (c == u'{')
            return readList(depth);
        if (c == u'"')
            return readText();
        // A number starts with a minus or a digit only; "+5" and ".5" are refused.
        if (c == u'-' || c.isDigit())
            return readNumber();
        if (consumeKeyword(u"true"))
            return ScriptValue::boolean(true);
        if (consumeKeyword(u"false"))
            return ScriptValue::boolean(false);
        if (consumeKeyword(u"missing value"))
            return ScriptValue::missingValue();
        return std::nullopt;
    }

    std::optional<ScriptValue> readList(int depth)
    {
        ++m_position; // {
        QList<ScriptValue> items;
        skipSpace();
        if (consume(u"}"))
            return ScriptValue::list(items);
        for (;;) {
            auto item = readValue(depth + 1);
            if (!item)
                return std::nullopt;
            items.append(*item);
            skipSpace();
            // A comma must be followed by another item: in "{1,}" the next readValue() meets the
            // brace and the whole list fails.
            if (consume(u","))
                continue;
            if (consume(u"}"))
                return ScriptValue::list(items);
            return std::nullopt;
        }
    }

    std::optional<ScriptValue> readText()
    {
        ++m_position; // opening quote
        QString text;
        while (m_position < m_source.size()) {
            const QChar c = m_source[m_position++];
            if (c == u'"')
                return ScriptValue::text(text);
            if (c != u'\\') {
                text.append(c);
                continue;
            }
            if (m_position >= m_source.size())
                return std::nullopt;
            const QChar escaped = m_source[m_position++];
            switch (escaped.unicode()) {
            case u'"':
                text.append(u'"');
                break;
            case u'\\':
                text.append(u'\\');
                break;
            case u'n':
                text.append(u'\n');
                break;
            case u'r':
                text.append(u'\r');
                break;
            case u't':
                text.append(u'\t');
                break;
            // An unknown escape fails the whole text instead of being kept as it stands.
            default:
                return std::nullopt;
            }
        }
        return std::nullopt; // unterminated
    }

    // Checks the shape by hand before converting: digits are required after a minus, a point and
    // an exponent mark, so "-", "1." and "1e" all fail. A point or an exponent makes the number
    // real even when its value is whole, as in "2.0".
    std::optional<ScriptValue> readNumber()
    {
        const qsizetype start = m_position;
        if (m_source[m_position] == u'-')
            ++m_position;
        const qsizetype digitsStart = m_position;
        while (m_position < m_source.size() && m_source[m_position].isDigit())
            ++m_position;
        if (m_position == digitsStart)
            return std::nullopt;
        bool isReal = false;
        if (m_position < m_source.size() && m_source[m_position] == u'.') {
            isReal = true;
            ++m_position;
            const qsizetype fractionStart = m_position;
            while (m_position < m_source.size() && m_source[m_position].isDigit())
                ++m_position;
            if (m_position == fractionStart)
                return std::nullopt;
        }
        if (m_position < m_source.size() && (m_source[m_position] == u'E' || m_source[m_position] == u'e')) {
            isReal = true;
            ++m_position;
            if (m_position < m_source.size() && (m_source[m_position] == u'+' || m_source[m_position] == u'-'))
                ++m_position;
            const qsizetype exponentStart = m_position;
            while (m_position < m_source.size() && m_source[m_position].isDigit())
                ++m_position;
            if (m_position == exponentStart)
                return std::nullopt;
        }
        // Refuses a number that runs into a word, such as "12abc".
        if (!atWordEnd())
            return std::nullopt;
        const QStringView number = m_source.mid(start, m_position - start);
        bool ok = false;
        // A whole number too big for 64 bits falls through and becomes a real:
        // "9223372036854775808" is one past the largest qint64.
        if (!isReal) {
            const qint64 value = number.toLongLong(&ok);
            if (ok)
                return ScriptValue::integer(value);
        }
        const double value = number.toDouble(&ok);
        if (!ok || !std::isfinite(value))
            return std::nullopt;
        return ScriptValue::real(value);
    }

    QStringView m_source;
    qsizetype m_position = 0;
};

// The escapes written here must stay among those readText() accepts, since it refuses others.
// Remaining characters go out unchanged.
QString quoted(const QString &text)
{
    QString result = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            result += QStringLiteral("\\\"");
            break;
        case u'\\':
            result += QStringLiteral("\\\\");
            break;
        case u'\n':
            result += QStringLiteral("\\n");
            break;
        case u'\r':
            result += QStringLiteral("\\r");
            break;
        case u'\t':
            result += QStringLiteral("\\t");
            break;
        default:
            result += c;
        }
    }
    result += u'"';
    return result;
}

} // namespace

ScriptValue::ScriptValue(Storage storage)
    : m_value(std::move(storage))
{
}

ScriptValue ScriptValue::boolean(bool value)
{
    return ScriptValue(Storage(value));
}
ScriptValue ScriptValue::integer(qint64 value)
{
    return ScriptValue(Storage(value));
}
ScriptValue ScriptValue::real(double value)
{
    return ScriptValue(Storage(value));
}
ScriptValue ScriptValue::text(const QString &value)
{
    return ScriptValue(Storage(value));
}
ScriptValue ScriptValue::list(const QList<ScriptValue> &items)
{
    return ScriptValue(Storage(items));
}

ScriptValue::Type ScriptValue::type() const
{
    // The numbers are positions in the Storage variant, so reordering its alternatives means
    // changing these cases too.
    switch (m_value.index()) {
    case 1:
        return Type::boolean;
    case 2:
        return Type::integer;
    case 3:
        return Type::real;
    case 4:
        return Type::text;
    case 5:
        return Type::list;
    default:
        return Type::missing;
    }
}

std::optional<QString> ScriptValue::toText() const
{
    if (const auto *text = std::get_if<QString>(&m_value))
        return *text;
    if (const auto *number = std::get_if<qint64>(&m_value))
        return QString::number(*number);
    // 17 significant digits are enough to tell any two doubles apart, at the price of 0.1 reading
    // as "0.10000000000000001". A real 2.0 reads as "2".
    if (const auto *number = std::get_if<double>(&m_value))
        return QString::number(*number, 'g', 17);
    return std::nullopt;
}

std::optional<qint32> ScriptValue::toInt32() const
{
    std::optional<qint64> whole;
    if (const auto *number = std::get_if<qint64>(&m_value)) {
        whole = *number;
    } else if (const auto *number = std::get_if<double>(&m_value)) {
        // The bound keeps the cast to qint64 defined and also turns away infinity; NaN fails the
        // first comparison. It is wider than 32 bits on purpose of the cast alone: 3e9 passes here
        // and is refused by the range check below.
        if (std::trunc(*number) == *number && std::abs(*number) < 4e9)
            whole = static_cast<qint64>(*number);
    } else if (const auto *text = std::get_if<QString>(&m_value)) {
        bool ok = false;
        // Text must be a whole decimal number: " 42 " gives 42, but "42.0" gives nothing, although
        // a real 42.0 does give 42.
        const qint64 parsed = text->trimmed().toLongLong(&ok);
        if (ok)
            whole = parsed;
    }
    if (!whole || *whole < std::numeric_limits<qint32>::min() || *whole > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(*whole);
}

std::optional<bool> ScriptValue::toBoolean() const
{
    if (const auto *value = std::get_if<bool>(&m_value))
        return *value;
    if (const auto *number = std::get_if<qint64>(&m_value))
        return *number != 0;
    if (const auto *text = std::get_if<QString>(&m_value)) {
        // The comparison is exact, so "True" or " true" gives nothing.
        if (*text == u"true")
            return true;
        if (*text == u"false")
            return false;
    }
    return std::nullopt;
}

qsizetype ScriptValue::count() const
{
    if (const auto *items = std::get_if<QList<ScriptValue>>(&m_value))
        return items->size();
    return 0;
}

// The pointer leads into this value's own list, so it holds only while this value lives unchanged.
// Null does not mark the end of the list: for {missing value, 7} count() is 2, item(1) is null and
// item(2) is 7.
const ScriptValue *ScriptValue::item(qsizetype position) const
{
    const auto *items = std::get_if<QList<ScriptValue>>(&m_value);
    if (!items || position < 1 || position > items->size())
        return nullptr;
    const ScriptValue &value = (*items)[position - 1];
    return value.type() == Type::missing ? nullptr : &value;
}

std::optional<ScriptValue> ScriptValue::parse(QStringView source)
{
    return Reader(source).document();
}

QString ScriptValue::toSource() const
{
    switch (type()) {
    case Type::missing:
        return QStringLiteral("missing value");
    case Type::boolean:
        return std::get<bool>(m_value) ? QStringLiteral("true") : QStringLiteral("false");
    case Type::integer:
        return QString::number(std::get<qint64>(m_value));
    case Type::real: {
        QString text = QString::number(std::get<double>(m_value), 'g', 17);
        // 'g' writes 2.0 as "2", which parse() would read back as an integer and so as an unequal
        // value; ".0" keeps it real. A text such as "1e+20" is real already through its exponent.
        if (!text.contains(u'.') && !text.contains(u'e'))
            text += QStringLiteral(".0");
        return text;
    }
    case Type::text:
        return quoted(std::get<QString>(m_value));
    case Type::list: {
        QStringList items;
        for (const auto &item : std::get<QList<ScriptValue>>(m_value))
            items.append(item.toSource());
        return u'{' + items.join(QStringLiteral(", ")) + u'}';
    }
    }
    return {};
}

} // namespace Quorvel
