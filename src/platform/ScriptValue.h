#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <variant>

namespace Quorvel {

// A value a browser script hands back: text, a number, a boolean, "missing value" or a list of
// such values. It reads the way a scripting reply is read: items are numbered from 1, and each
// reading coerces where the scripting language would (a number reads as text, a numeric text as a
// number) and gives nothing where it would not.
class ScriptValue {
public:
    enum class Type { missing, boolean, integer, real, text, list };

    ScriptValue() = default;
    static ScriptValue missingValue() { return ScriptValue(); }
    static ScriptValue boolean(bool value);
    static ScriptValue integer(qint64 value);
    static ScriptValue real(double value);
    static ScriptValue text(const QString &value);
    static ScriptValue list(const QList<ScriptValue> &items);

    Type type() const;

    // Text, or a number written in decimal; nothing for a boolean, a list or a missing value.
    std::optional<QString> toText() const;
    // A whole number within 32 bits, from a number or a decimal text; nothing otherwise.
    std::optional<qint32> toInt32() const;
    // A boolean, a number (non-zero is true) or the text "true"/"false"; nothing otherwise.
    std::optional<bool> toBoolean() const;

    // Number of items of a list; 0 for anything else.
    qsizetype count() const;
    // Item at a 1-based position; null when out of range or when the item is a missing value,
    // which is how an unreadable item shows.
    const ScriptValue *item(qsizetype position) const;

    // Reads the scripting language's literal notation, e.g. {"7", 2, {{"1", "Почта", "https://…"}}}:
    // lists in braces, texts in double quotes (with \" \\ \n \r \t escapes), decimal numbers, true,
    // false and missing value. Anything else, or trailing text, gives nothing.
    static std::optional<ScriptValue> parse(QStringView source);
    // The same notation back; parse(toSource()) gives an equal value.
    QString toSource() const;

    bool operator==(const ScriptValue &) const = default;

private:
    struct Missing {
        bool operator==(const Missing &) const = default;
    };
    using Storage = std::variant<Missing, bool, qint64, double, QString, QList<ScriptValue>>;
    explicit ScriptValue(Storage storage);

    Storage m_value;
};

} // namespace Quorvel
