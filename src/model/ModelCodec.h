#pragma once

#include "Records.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <stdexcept>

namespace Quorvel {

// How times are written. The library's documents use ISO-8601 text; the onboarding draft stores
// the same records with times as seconds since 2001-01-01T00:00:00Z (a JSON number).
enum class TimeEncoding { iso8601, secondsSinceReferenceDate };

struct CodecOptions {
    TimeEncoding timeEncoding = TimeEncoding::iso8601;
};

// Decoding is strict: a missing required key, a null, a wrong JSON type, an unknown enumeration
// text or a malformed identifier or time fails the whole document. path() names the field, e.g.
// "modes[0].tabs[2].role"; the empty path is the document itself.
class DecodingError : public std::runtime_error {
public:
    DecodingError(const QString &path, const QString &reason);

    const QString &path() const { return m_path; }
    const QString &reason() const { return m_reason; }
    QString description() const;

private:
    QString m_path;
    QString m_reason;
};

// Thrown when a value cannot be written without changing it: a revision above 2^63-1 (beyond what
// the JSON layer holds exactly), an invalid time or one outside the years 0001 to 9999, a usage
// figure that is not a finite number.
class EncodingError : public std::runtime_error {
public:
    explicit EncodingError(const QString &reason);

    const QString &reason() const { return m_reason; }
    QString description() const;

private:
    QString m_reason;
};

// Time text in UTC with whole seconds, e.g. "2025-03-01T09:30:00Z"; a fraction is dropped
// (rounded down, also before 1970). Parsing refuses fractions, a missing "T" and a missing zone
// designator; a numeric offset ("+03:00") is accepted and converted to UTC. Both cover the years
// 0001 to 9999; formatTime throws EncodingError for an invalid time or one outside them.
// With TimeEncoding::secondsSinceReferenceDate the number keeps milliseconds.
QString formatTime(const QDateTime &time);
std::optional<QDateTime> parseTime(QStringView text);

// Identifiers: written upper-case with hyphens, no braces; read in either case.
QString formatUuid(const QUuid &id);
std::optional<QUuid> parseUuid(QStringView text);

// One function pair per record. The encoders never fail but for the EncodingError cases above.
QJsonObject toJson(const BrowserTab &value, const CodecOptions &options = {});
QJsonObject toJson(const FocusPolicy &value, const CodecOptions &options = {});
QJsonObject toJson(const MemoryPolicy &value, const CodecOptions &options = {});
QJsonObject toJson(const WorkMode &value, const CodecOptions &options = {});
QJsonObject toJson(const Snapshot &value, const CodecOptions &options = {});
QJsonObject toJson(const HistoryEvent &value, const CodecOptions &options = {});
QJsonObject toJson(const AutomationRule &value, const CodecOptions &options = {});
QJsonObject toJson(const SyncMetadata &value, const CodecOptions &options = {});
QJsonObject toJson(const PersistedState &value, const CodecOptions &options = {});
QJsonObject toJson(const BrowserConnection &value, const CodecOptions &options = {});

template<typename T> T fromJson(const QJsonValue &json, const CodecOptions &options = {});

template<> BrowserTab fromJson<BrowserTab>(const QJsonValue &, const CodecOptions &);
template<> FocusPolicy fromJson<FocusPolicy>(const QJsonValue &, const CodecOptions &);
template<> MemoryPolicy fromJson<MemoryPolicy>(const QJsonValue &, const CodecOptions &);
template<> WorkMode fromJson<WorkMode>(const QJsonValue &, const CodecOptions &);
template<> Snapshot fromJson<Snapshot>(const QJsonValue &, const CodecOptions &);
template<> HistoryEvent fromJson<HistoryEvent>(const QJsonValue &, const CodecOptions &);
template<> AutomationRule fromJson<AutomationRule>(const QJsonValue &, const CodecOptions &);
template<> SyncMetadata fromJson<SyncMetadata>(const QJsonValue &, const CodecOptions &);
template<> PersistedState fromJson<PersistedState>(const QJsonValue &, const CodecOptions &);
template<> BrowserConnection fromJson<BrowserConnection>(const QJsonValue &, const CodecOptions &);

enum class JsonFormat { compact, indented };

// Whole documents. Keys come out sorted (QJsonObject keeps them so); the text is byte for byte
// what QJsonDocument writes of toJson(state), though written without building the objects.
// Decoding refuses text that is not one JSON object with a DecodingError at the empty path.
QByteArray encodeLibrary(
    const PersistedState &state, JsonFormat format = JsonFormat::compact, const CodecOptions &options = {});
PersistedState decodeLibrary(const QByteArray &json, const CodecOptions &options = {});

// The one JSON object a document must be, else a DecodingError at the empty path; for the small
// documents whose records are read through fromJson (decodeLibrary reads its bytes directly).
QJsonObject parseDocumentObject(const QByteArray &json);
// "a string", "an array", … as decoding errors name what they found.
QString jsonTypeName(const QJsonValue &value);

} // namespace Quorvel
