#pragma once

// Reads a JSON document straight from its UTF-8 bytes, one value at a time, for the record
// readers to pull what they want and skip the rest. It accepts exactly what QJsonDocument accepts
// and reads the same values from it: the same number forms, escapes, checks of UTF-8 and nesting
// limit. Private to the codec.

#include "model/codec/JsonKind.h"

#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <bitset>
#include <memory>

namespace Quorvel::Codec {

// The text is not JSON. Never a DecodingError, so that a record reader that recovers from a
// wrong value cannot swallow it: a document that does not parse fails as a whole.
struct JsonSyntaxError {
    const char *reason;
    qsizetype offset;
};

class JsonByteReader {
public:
    explicit JsonByteReader(QByteArrayView bytes);
    Q_DISABLE_COPY_MOVE(JsonByteReader)

    // The document's top value, which must be an object or an array; then nothing but white space.
    JsonKind beginDocument();
    void endDocument();

    // The value at the cursor. Reading or skipping it moves the cursor past it.
    JsonKind kind();
    QString string();
    QStringView stringView(); // valid until the next read
    bool boolean();
    JsonNumber number();
    void skip();

    // Containers: begin… enters one and says whether it holds anything; next… moves to the next
    // member or element, or leaves the container and says false.
    bool beginObject();
    bool nextMember();
    bool beginArray();
    bool nextElement();

    // The current member's key as written, and its name as QJsonObject gives it back.
    bool keyIs(QLatin1StringView name) const;
    QString key() const;
    QString memberName() const;

    // Where a value starts, to come back and skip it after a record reader gave up half-way.
    struct Mark {
        qsizetype position;
        int depth;
    };
    Mark mark() const { return { m_pos, m_depth }; }
    void skipFrom(Mark mark);

private:
    [[noreturn]] void syntaxError(const char *reason) const;
    bool eatSpace();
    void enter(bool isObject);
    bool closes(char bracket, const char *unterminated);
    void separator(const char *missing, const char *unterminated);
    void readKey();
    void literal(const char *rest, qsizetype length);
    // Where the string at the cursor ends, and what lies between its quotes.
    struct StringExtent {
        qsizetype end = 0;
        bool plain = false; // ASCII without escapes, copied as it stands
    };
    StringExtent stringEnd();
    bool startsWithMark(qsizetype begin, qsizetype end) const;
    qsizetype decodeString(qsizetype begin, qsizetype end, char16_t *out, bool dropMark);
    char16_t *buffer(qsizetype size);

    const char *m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
    int m_depth = 0;
    std::bitset<1025> m_inObject;

    // The current member's name: its raw bytes when plain ASCII, else decoded.
    QLatin1StringView m_plainKey;
    QString m_decodedKey;
    bool m_keyIsPlain = true;
    bool m_keyLosesMark = false;

    std::unique_ptr<char16_t[]> m_buffer;
    qsizetype m_bufferSize = 0;
};

} // namespace Quorvel::Codec
