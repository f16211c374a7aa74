// The library is read straight from its bytes. These cases hold that reader to what the walk over
// QJsonDocument's tree did (ReferenceLibraryDecoder.h): every document both accept gives the same
// records, every document one refuses the other refuses too, with the same field and reason for
// everything but syntax. The QJsonValue entry point is held to the same yardstick.

#include "ReferenceLibraryDecoder.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>
#include <optional>
#include <string>

using namespace Quorvel;
using namespace Qt::StringLiterals;

namespace LibraryReaderCases {

// The failure noted for a file that does not open is not fatal: readAll then gives an empty array
// and the calling test carries on with it. Its later checks are likely to fail too, so the first
// message is the one to read.
QByteArray fixture(const char *name)
{
    QFile file(QuorvelTest::sourceFile(u"model/fixtures/"_s + QLatin1StringView(name)));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "cannot open fixture " << name;
    return file.readAll();
}

// Compares the records field by field, so a field added to PersistedState has to be added here or
// a difference in it goes unnoticed. Usage seconds compare as doubles, for which 0.0 and -0.0 are
// equal, so a zero that loses its sign is not caught here.
bool sameLibrary(const PersistedState &a, const PersistedState &b)
{
    return a.schemaVersion == b.schemaVersion && a.modes == b.modes && a.activeModeID == b.activeModeID
        && a.inbox == b.inbox && a.history == b.history && a.snapshots == b.snapshots && a.automations == b.automations
        && a.selectedBrowser == b.selectedBrowser && a.recentlyClosedTabs == b.recentlyClosedTabs
        && a.modeUsageByDay == b.modeUsageByDay && a.syncMetadata == b.syncMetadata;
}

// A decoding's result: the records, or the error as "path: reason" ("offset" for any syntax error,
// whose wording and offset are the reader's own).
struct Outcome {
    // Holds a value exactly when decoding did not throw; agree relies on this to tell the outcomes
    // apart.
    std::optional<PersistedState> state;
    // Empty beside a decoded state. A refusal always has text here, since even an empty path
    // leaves the colon of ": reason", so comparing errors also tells success from refusal.
    QString error;
};

// Runs one decoder and turns a thrown DecodingError into text, so that decoders called in
// different ways can be compared. Any other exception passes through and fails the calling test.
Outcome outcomeOf(const std::function<PersistedState()> &decode)
{
    try {
        return { decode(), QString() };
    } catch (const DecodingError &error) {
        // Both conditions matter. A refused top-level array also has an empty path, yet its reason
        // names no offset, so it keeps its wording as ": expected one JSON object" and both sides
        // must match on it.
        if (error.path().isEmpty() && error.reason().contains(u" at offset "_s))
            return { std::nullopt, u"offset"_s };
        return { std::nullopt, error.path() + u": "_s + error.reason() };
    }
}

// Two decoded states are compared as records, everything else by the error text. The parameter
// named which only labels the message, so a failure shows which entry point strayed from the tree
// walk.
testing::AssertionResult agree(const Outcome &reader, const Outcome &reference, const char *which)
{
    if (reader.state && reference.state) {
        if (sameLibrary(*reader.state, *reference.state))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << which << ": both decode, to different records";
    }
    // This also covers one side decoding and the other refusing: the decoded side has an empty
    // error, the refusing side never does, so the two differ and the failure below is returned.
    if (reader.error == reference.error)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << which << " says \"" << (reader.state ? "decoded" : qPrintable(reader.error))
                                       << "\", the tree walk \""
                                       << (reference.state ? "decoded" : qPrintable(reference.error)) << '"';
}

// The bytes reader and the QJsonValue entry point both against the walk over QJsonDocument.
testing::AssertionResult agreesWithTreeWalk(const QByteArray &bytes, Outcome *result = nullptr)
{
    // The reference is decoded once and serves both comparisons, so both entry points are measured
    // against the same outcome.
    const Outcome reference = outcomeOf([&] { return QuorvelTest::referenceDecodeLibrary(bytes); });
    const Outcome reader = outcomeOf([&] { return decodeLibrary(bytes); });
    // Stored before the comparison, so the caller can still check and print the reader's outcome
    // when the two disagree.
    if (result)
        *result = reader;
    // A disagreement of the bytes reader returns at once; the QJsonValue entry point is then not
    // run for this document, and the message speaks of the bytes reader alone.
    if (testing::AssertionResult same = agree(reader, reference, "the bytes reader"); !same)
        return same;
    // Parsing happens inside the lambda, because parseDocumentObject can itself throw for broken
    // syntax and outcomeOf has to catch that too.
    return agree(outcomeOf([&] { return fromJson<PersistedState>(parseDocumentObject(bytes)); }), reference,
        "the QJsonValue entry point");
}

// Replaces only the first occurrence, so the text looked for has to appear first at the place that
// is meant. Fixture spelling counts, down to the space after a colon.
QByteArray edited(const QByteArray &document, const QByteArray &from, const QByteArray &to)
{
    const qsizetype at = document.indexOf(from);
    if (at < 0)
        ADD_FAILURE() << "the fixture has no " << from.constData();
    // The edit is made on a copy, so one loaded fixture can serve as the starting point of many
    // independent cases.
    return QByteArray(document).replace(at, from.size(), to);
}

// One document and the exact outcome it must have. The expected text is checked besides the
// agreement, since two decoders could agree on a wrong result.
struct Case {
    const char *name;
    QByteArray document;
    // Empty when it decodes, "offset" for a syntax error, else "path: reason".
    QString expected;
};

// Builds the table from one fixture, changing it in a single place in most rows, so that an
// outcome can be put down to that change. Documents are raw bytes rather than QString, because
// many rows hold bytes that are not valid UTF-8.
std::vector<Case> cornerCases()
{
    const QByteArray full = fixture("full-library.json");
    const auto edit = [&](const char *from, const QByteArray &to) -> QByteArray { return edited(full, from, to); };
    // The text brings its own quotes, which lets a row leave the closing one off. A row with a
    // zero byte must give its length: the raw control characters are 6 bytes, namely quote, tab,
    // 0x01, zero, newline and quote.
    const auto title = [&](const QByteArray &text) -> QByteArray { return edit("\"Трекер → Работа\"", text); };
    // The number goes in as raw text after the colon, so forms such as 5., 0x5 or +5 reach the
    // reader unchanged. 50e-1 and 0.05E+2 both come to 5 and must decode as integers.
    const auto version = [&](const QByteArray &number) -> QByteArray {
        return edit("\"schemaVersion\": 5", "\"schemaVersion\": " + number);
    };
    // nested(3) gives [[[]]]. Placed inside the document's object, 1023 arrays are still accepted
    // and 1024 are refused. The stated return type makes the sum a finished QByteArray even where
    // Qt builds concatenations lazily, which would refer to temporaries.
    const auto nested = [](int depth) -> QByteArray { return QByteArray(depth, '[') + QByteArray(depth, ']'); };
    const QString fractional = u"schemaVersion: expected an integer, found a fractional number"_s;
    // Starts at 9223372036854775808, one above the largest qint64. 9007199254740993 is far below
    // that and decodes, although a double cannot hold it.
    const QString beyond = u"schemaVersion: integer beyond the range that is held exactly"_s;
    return {
        // The document as a whole
        { "the fixture", full, {} },
        { "empty", "", u"offset"_s },
        { "white space only", " \n\t", u"offset"_s },
        { "byte order mark only", "\xEF\xBB\xBF", u"offset"_s },
        { "byte order mark and white space first", "\xEF\xBB\xBF \n" + full, {} },
        { "white space last", full + "\r\n\t ", {} },
        { "garbage last", full + "x", u"offset"_s },
        { "form feed last", full + "\f", u"offset"_s },
        { "zero byte last", full + QByteArray(1, '\0'), u"offset"_s },
        { "two objects", full + full, u"offset"_s },
        { "an array", "[1, {\"a\": 2}]", u": expected one JSON object"_s },
        { "a broken array", "[1, ]", u"offset"_s },
        { "a number", "5", u"offset"_s },
        { "a string", "\"x\"", u"offset"_s },
        { "an empty object", "{}", u"schemaVersion: missing required key"_s },
        { "unterminated", "{", u"offset"_s },
        { "cut after a string", full.left(full.indexOf("\"brave\"") + 7), u"offset"_s },

        // Keys
        { "a repeated key counts by its last value",
            edit("\"selectedBrowser\": \"brave\"", "\"selectedBrowser\": \"no\", \"selectedBrowser\": \"chrome\""),
            {} },
        { "a repeated key fails by its last value",
            edit("\"selectedBrowser\": \"brave\"", "\"selectedBrowser\": \"chrome\", \"selectedBrowser\": \"no\""),
            u"selectedBrowser: unknown value \"no\""_s },
        { "a key repeated through an escape",
            edit("\"selectedBrowser\": \"brave\"", "\"selectedBrowser\": \"brave\", \"selected\\u0042rowser\": 7"),
            u"selectedBrowser: expected a string, found a number"_s },
        { "an optional field nulled by its repeat",
            edit("\"estimatedMemoryMB\": 512", "\"estimatedMemoryMB\": 512, \"estimatedMemoryMB\": null"), {} },
        { "a key behind a byte order mark is another key",
            edit("\"selectedBrowser\"", "\"\xEF\xBB\xBFselectedBrowser\""),
            u"selectedBrowser: missing required key"_s },
        { "null in a required field", edit("\"selectedBrowser\": \"brave\"", "\"selectedBrowser\": null"),
            u"selectedBrowser: null in a required field"_s },
        { "fields fail in their own order, not the document's",
            edited(edit("\"Трекер → Работа\"", "5"), "\"domain\": \"tracker.example.com\"", "\"domain\": 5"),
            u"automations[0].title: expected a string, found a number"_s },
        { "a syntax error wins over an earlier field error", version("\"5\"") + "x", u"offset"_s },
        { "unknown keys of every kind are skipped",
            edit("\"schemaVersion\": 5",
                "\"extra\": {\"a\": [1, -2.5e3, \"x\\n\\u00e9\", true, false, null, {}, []]}, \"schemaVersion\": 5"),
            {} },
        { "an unknown value must still be JSON", edit("\"schemaVersion\": 5", "\"extra\": [1, ], \"schemaVersion\": 5"),
            u"offset"_s },
        { "an unknown value must be a whole word", edit("\"schemaVersion\": 5", "\"extra\": nul, \"schemaVersion\": 5"),
            u"offset"_s },
        { "an unknown value nested to the limit",
            edit("\"schemaVersion\": 5", "\"extra\": " + nested(1023) + ", \"schemaVersion\": 5"), {} },
        { "an unknown value nested beyond the limit",
            edit("\"schemaVersion\": 5", "\"extra\": " + nested(1024) + ", \"schemaVersion\": 5"), u"offset"_s },
        { "missing value", edit("\"schemaVersion\": 5", "\"schemaVersion\": "), u"offset"_s },
        { "trailing comma", edit("\"schemaVersion\": 5", "\"schemaVersion\": 5, }, {"), u"offset"_s },

        // Strings
        { "escapes", title("\"\\u00e9\\/\\\"\\\\\\b\\f\\n\\r\\t\\x\""), {} },
        { "a surrogate pair", title("\"\\ud83d\\ude00\""), {} },
        { "lone surrogates", title("\"\\udc00\\ud800\""), {} },
        { "a short escape", title("\"\\u12\""), u"offset"_s },
        { "an escape that is not hexadecimal", title("\"\\u12G4\""), u"offset"_s },
        { "an escaped raw byte", title("\"\\\xC3\""), {} },
        { "an escaped half of a character", title("\"\\\xC3\xA9\""), u"offset"_s },
        { "four-byte UTF-8", title("\"\xF0\x9F\x98\x80\""), {} },
        { "a noncharacter", title("\"\xEF\xBF\xBF\""), {} },
        { "an overlong form", title("\"\xC0\xAF\""), u"offset"_s },
        { "an overlong three-byte form", title("\"\xE0\x80\xAF\""), u"offset"_s },
        { "an encoded surrogate", title("\"\xED\xA0\x80\""), u"offset"_s },
        { "beyond U+10FFFF", title("\"\xF4\x90\x80\x80\""), u"offset"_s },
        { "a lone continuation byte", title("\"\x80\""), u"offset"_s },
        { "a cut character", title("\"\xD0\""), u"offset"_s },
        { "a byte never in UTF-8", title("\"\xFF\""), u"offset"_s },
        { "raw control characters", title(QByteArray("\"\t\x01\0\n\"", 6)), {} },
        { "a byte order mark opening a text is dropped", title("\"\xEF\xBB\xBFtext\""), {} },
        { "an escaped byte order mark is kept", title("\"\\ufefftext\""), {} },
        { "an unterminated string", title("\"text"), u"offset"_s },

        // Numbers
        { "integral forms", version("5.0"), {} },
        { "an exponent", version("50e-1"), {} },
        { "a capital exponent with a sign", version("0.05E+2"), {} },
        { "negative zero", version("-0"), {} },
        { "negative zero as a fraction", version("-0.0"), {} },
        { "a point without digits", version("5."), {} },
        { "a fraction", version("5.5"), fractional },
        { "a fraction without a leading digit", version(".5"), fractional },
        { "the smallest double", version("5e-324"), fractional },
        { "overflow", version("1e400"), u"offset"_s },
        { "underflow", version("1e-400"), u"offset"_s },
        { "2^53 + 1 as an integer", version("9007199254740993"), {} },
        { "2^53 + 1 as a fraction", version("9007199254740993.0"), {} },
        { "the largest integer", version("9223372036854775807"), {} },
        { "the smallest integer", version("-9223372036854775808"), {} },
        { "one beyond the largest integer", version("9223372036854775808"), beyond },
        { "a large exponent", version("1e19"), beyond },
        { "a minus alone", version("-"), u"offset"_s },
        { "a plus sign", version("+5"), u"offset"_s },
        { "a leading zero", version("05"), u"offset"_s },
        { "an empty exponent", version("5e"), u"offset"_s },
        { "hexadecimal", version("0x5"), u"offset"_s },
        { "a negative revision", edit("\"revision\": 9007199254740993", "\"revision\": -1"),
            u"syncMetadata.revision: expected an unsigned integer, found a negative number"_s },
        { "usage seconds as a negative zero", edit("3600,", "-0.0,"), {} },
        { "usage seconds as text", edit("3600,", "\"3600\","),
            u"modeUsageByDay.2025-03-01[1]: expected a number, found a string"_s },

        // Usage by day
        { "a day that is not an array", edit("\"2025-03-01\": [", "\"2025-02-28\": {}, \"2025-03-01\": ["),
            u"modeUsageByDay.2025-02-28: expected an array, found an object"_s },
        { "an odd day wins over its wrong element", edit("\"2025-03-01\": [", "\"2025-02-28\": [5], \"2025-03-01\": ["),
            u"modeUsageByDay.2025-02-28: expected identifier and seconds in pairs, found an odd number of elements"_s },
        { "days fail in the order of their keys",
            edit("\"2025-03-01\": [", "\"2025-12-31\": {}, \"2025-01-01\": 5, \"2025-03-01\": ["),
            u"modeUsageByDay.2025-01-01: expected an array, found a number"_s },
        { "a repeated day counts by its last value", edit("\"2025-03-01\": [", "\"2025-03-02\": 5, \"2025-03-01\": ["),
            {} },
    };
}

TEST(LibraryReader, AgreesWithTheTreeWalkOnCornerCases)
{
    for (const Case &c : cornerCases()) {
        SCOPED_TRACE(c.name);
        // A fresh outcome for each case, so nothing from the previous document can be mistaken for
        // this one's result.
        Outcome reader;
        EXPECT_TRUE(agreesWithTreeWalk(c.document, &reader));
        // A decoded document is turned into an empty string, which matches the {} given as the
        // expected text of rows that decode.
        EXPECT_EQ(reader.state ? QString() : reader.error, c.expected);
    }
}

// A text of many kilobytes is decoded another way than a short one (straight into its string):
// every form of text, at every offset, inside kilobytes of Cyrillic, still reads as the tree walk
// reads it.
TEST(LibraryReader, AgreesWithTheTreeWalkOnLongTexts)
{
    const QByteArray full = fixture("full-library.json");
    // Each letter takes two bytes in UTF-8, so this is 6,000 bytes, and the text built below has
    // some 12,000 around the form under test.
    const QByteArray cyrillic = QString(3000, QChar(u'я')).toUtf8();
    const struct {
        const char *name;
        QByteArray text;
        // Stated separately from the agreement, so that a form both decoders wrongly refuse, or
        // wrongly accept, still fails.
        bool decodes;
    } forms[] = {
        { "Cyrillic only", "", true },
        { "ASCII", "plain text", true },
        { "escapes", "\\u00e9\\/\\\"\\\\\\b\\f\\n\\r\\t\\x", true },
        { "a surrogate pair", "\\ud83d\\ude00", true },
        { "lone surrogates", "\\udc00\\ud800", true },
        { "three-byte UTF-8", "\xE2\x86\x92\xEF\xBF\xBF", true },
        { "four-byte UTF-8", "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF", true },
        { "an escaped raw byte", "\\\xC3", true },
        { "an overlong form", "\xC0\xAF", false },
        { "an encoded surrogate", "\xED\xA0\x80", false },
        { "beyond U+10FFFF", "\xF4\x90\x80\x80", false },
        { "a lone continuation byte", "\x80", false },
        { "a cut character", "\xD0", false },
        { "a byte never in UTF-8", "\xFF", false },
        { "a short escape", "\\u12", false },
    };
    for (const auto &form : forms) {
        // Each step moves the form by one byte, so sixteen shifts put it at every position within
        // a block of sixteen bytes, and let the two-byte letters start at odd as well as even
        // offsets.
        for (int shift = 0; shift < 16; ++shift) {
            SCOPED_TRACE(testing::Message() << form.name << ", shifted by " << shift);
            const QByteArray text = QByteArray(shift, 'x') + cyrillic + form.text + cyrillic;
            Outcome reader;
            EXPECT_TRUE(agreesWithTreeWalk(edited(full, "\"Трекер → Работа\"", '"' + text + '"'), &reader));
            EXPECT_EQ(bool(reader.state), form.decodes) << qPrintable(reader.error);
        }
    }
    // A byte order mark opening a long text is dropped, as from a short one.
    const QByteArray marked = edited(full, "\"Трекер → Работа\"", "\"\xEF\xBB\xBF" + cyrillic + '"');
    EXPECT_TRUE(agreesWithTreeWalk(marked));
}

// The reader refuses the document for the text that is not UTF-8 at the offset given.
testing::AssertionResult failsAsNotUtf8At(const QByteArray &document, qsizetype offset)
{
    // Any DecodingError is caught, but just one exact reason passes: the wording and the offset
    // both count, so a reworded message has to be changed here as well. The error's path is not
    // looked at.
    try {
        decodeLibrary(document);
        return testing::AssertionFailure() << "a text that is not UTF-8 was read";
    } catch (const DecodingError &error) {
        const std::string expected = "invalid UTF8 string at offset " + std::to_string(offset);
        if (error.reason().toStdString() == expected)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "\"" << error.reason().toStdString() << "\", not \"" << expected << '"';
    }
}

// A text of a megabyte reads as the tree walk reads it; and when it is not UTF-8, the failure is
// the first one in the document, whatever else fails before or after it.
TEST(LibraryReader, AMegabyteTextFailsWhereAReadingInOrderWould)
{
    const QByteArray full = fixture("full-library.json");
    // 600,000 letters of two bytes each make 1,200,000 bytes.
    const QByteArray cyrillic = QString(600'000, QChar(u'я')).toUtf8();
    // 0xC0 never occurs in valid UTF-8, so searching the finished document for these two bytes
    // finds the first broken text and nothing else.
    const QByteArray overlong = "\xC0\xAF";
    // The fault lies in the middle, 1,200,000 bytes into the text, with as much valid text after
    // it.
    const QByteArray broken = cyrillic + overlong + cyrillic;
    const QByteArray marked = "\xEF\xBB\xBF" + cyrillic;
    const struct {
        const char *name;
        QByteArray title;
        QByteArray detail;
    } texts[] = {
        { "a long title", cyrillic, "Вечер" },
        { "a long title opening with a byte order mark", marked, "Вечер" },
        { "two long texts", cyrillic, cyrillic },
        { "a broken long title", broken, "Вечер" },
        { "a broken second of two long texts", cyrillic, broken },
        { "two broken long texts", broken, broken },
    };
    // A second change elsewhere in the document, used to check which of two failures is reported.
    // The first row replaces a text by itself, so the run without another fault goes through the
    // same steps.
    const struct {
        const char *name;
        QByteArray from;
        QByteArray to;
    } elsewhere[] = {
        { "nothing else wrong", "\"minute\": 30", "\"minute\": 30" },
        { "a wrong field before it", "\"minute\": 30", "\"minute\": \"30\"" },
        { "a wrong field after it", "\"revision\": 9007199254740993", "\"revision\": -1" },
        { "broken syntax after it", "\"revision\": 9007199254740993", "\"revision\": 05" },
    };
    for (const auto &text : texts) {
        for (const auto &other : elsewhere) {
            SCOPED_TRACE(testing::Message() << text.name << ", " << other.name);
            const QByteArray document = edited(edited(edited(full, other.from, other.to), "\"Трекер → Работа\"",
                                                   '"' + text.title + '"'),
                "\"Вечером предлагает учёбу\"", '"' + text.detail + '"');
            EXPECT_TRUE(agreesWithTreeWalk(document));
            const qsizetype firstBroken = document.indexOf(overlong);
            // No text is broken in this combination, so agreement with the tree walk is all there
            // is to check.
            if (firstBroken < 0)
                continue;
            // The bad text must win over a wrong field that stands before it as well as over
            // faults after it, because a field error is only reported for a document that can be
            // read as JSON.
            EXPECT_TRUE(failsAsNotUtf8At(document, firstBroken));
        }
    }
}

// Several long texts: each reads as written, and of two broken ones, the first in the document is
// the one reported.
TEST(LibraryReader, ManyMegabyteTextsReadAsWrittenAndTheFirstBrokenIsReported)
{
    QByteArray document = fixture("full-library.json");
    const char *const fields[] = { "\"Трекер → Работа\"", "\"Вечер\"", "\"Вкладки закрыты\"", "\"Режим переключён\"",
        "\"Новости дня\"", "\"Доска задач\"", "\"Справочник API\"" };
    const QByteArray cyrillic = QString(600'000, QChar(u'ж')).toUtf8();
    // The number makes the long texts differ from one another. Were two of them swapped or written
    // to the wrong field, the records would no longer equal the tree walk's.
    const auto tag = [](int index) -> QByteArray { return QByteArray("\"text ") + QByteArray::number(index) + ' '; };
    for (int index = 0; index < int(std::size(fields)); ++index)
        document = edited(document, fields[index], tag(index) + cyrillic + '"');
    Outcome read;
    EXPECT_TRUE(agreesWithTreeWalk(document, &read)) << "every text in place";
    // The damage below only proves something if the document was readable before it, so the test
    // stops here otherwise.
    ASSERT_TRUE(read.state);

    // The tag takes 8 bytes with its quote, so 1000 lands 992 bytes into the letters. That is an
    // even number, hence the first byte of a two-byte letter, and the offset reported is that of
    // the changed byte itself.
    const qsizetype firstBroken = document.indexOf(tag(4)) + 1000;
    const qsizetype secondBroken = document.indexOf(tag(5)) + 1000;
    document[firstBroken] = '\xFF';
    document[secondBroken] = '\xFF';
    EXPECT_TRUE(failsAsNotUtf8At(document, firstBroken));
}

// Every prefix of a small library is refused, for its syntax or for what it lacks, as before.
TEST(LibraryReader, AgreesWithTheTreeWalkOnEveryTruncation)
{
    // Both the fixture as laid out on disk and the encoder's own writing of it are cut, so that
    // differences in white space and key order are covered.
    for (const QByteArray &library :
        { fixture("minimal-library.json"), encodeLibrary(decodeLibrary(fixture("minimal-library.json"))) }) {
        // The last step takes the whole document, which both sides must decode alike. ASSERT stops
        // at the first disagreement, which would otherwise be followed by many of the same kind.
        for (qsizetype size = 0; size <= library.size(); ++size)
            ASSERT_TRUE(agreesWithTreeWalk(library.left(size))) << "cut to " << size << " bytes";
    }
}

// Bytes that change the structure, the escapes, the numbers and the UTF-8, at every offset.
TEST(LibraryReader, AgreesWithTheTreeWalkOnChangedBytes)
{
    const QByteArray library = encodeLibrary(decodeLibrary(fixture("minimal-library.json")));
    for (const char replacement : { '"', '\\', '{', ']', ',', '0', 'e', 'n', '\x80', '\xC3', '\0' }) {
        for (qsizetype at = 0; at < library.size(); ++at) {
            // Starting again from the intact library keeps each document to a single changed byte.
            QByteArray changed = library;
            changed[at] = replacement;
            // The cast to uchar prints the byte as 0 to 255; where char is signed, 0x80 would
            // otherwise be shown as -128.
            ASSERT_TRUE(agreesWithTreeWalk(changed)) << "byte " << at << " set to " << int(uchar(replacement));
        }
    }
}

} // namespace LibraryReaderCases
