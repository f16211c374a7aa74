/*
 * Turns an onboarding draft into compact JSON and back with two mirrored sets of templates: the
 * read functions fill a record from a Decoder, the write functions pass a record to an Encoder.
 * The two entry points at the end build the tree reader or writer, give it the shared codec
 * options and call readDraft or writeDraft, which call the helpers for nested records, sets and
 * the assignment map. The two directions must stay in step: a key, its required or optional mark
 * and the shape of its value have to agree, or a draft written here will not read back.
 */
#include "onboarding/OnboardingDraftCodec.h"

#include "connectors/ChromeWindowSnapshotFields.h"
#include "model/codec/Decoder.h"
#include "model/codec/Encoder.h"
#include "model/codec/JsonTreeReader.h"
#include "model/codec/JsonTreeWriter.h"

#include <QJsonDocument>

#include <algorithm>
#include <tuple>

namespace Quorvel {

using namespace Codec;

namespace {

// ---- Reading

template<typename Source> CustomOnboardingService readCustomService(Decoder<Source> &in, const Path &path)
{
    using D = Decoder<Source>;
    CustomOnboardingService r;
    // The fields of r are passed as destinations, each with the decoder member that reads its
    // value, so object() fills r in place.
    in.object(path, required("id"_L1, r.id, &D::uuid), required("title"_L1, r.title, &D::string),
        required("url"_L1, r.url, &D::string), optional("customIconPath"_L1, r.customIconPath, &D::string));
    return r;
}

template<typename Source> OnboardingWindowDraft readWindowDraft(Decoder<Source> &in, const Path &path)
{
    using D = Decoder<Source>;
    OnboardingWindowDraft r;
    // The snapshot is a nested object with its own free function as reader, so its layout is
    // decided there; the other fields use the decoder's own members.
    in.object(path, required("snapshot"_L1, r.snapshot, &readWindowSnapshot<Source>),
        required("isSelected"_L1, r.isSelected, &D::boolean), required("modeName"_L1, r.modeName, &D::string),
        required("symbol"_L1, r.symbol, &D::string));
    return r;
}

template<typename Source> QSet<OnboardingGoal> readGoals(Decoder<Source> &in, const Path &path)
{
    const QList<OnboardingGoal> goals
        = in.template list<OnboardingGoal, &Decoder<Source>::template enumeration<OnboardingGoal>>(path);
    // A goal listed twice is merged here without an error: "focus", "memory", "focus" gives a set
    // of two. Repeated identifiers in readAssignments fail instead, because there a second value
    // would be lost.
    return QSet<OnboardingGoal>(goals.cbegin(), goals.cend());
}

template<typename Source> QSet<QString> readServiceIDs(Decoder<Source> &in, const Path &path)
{
    const QStringList ids = in.stringList(path);
    // As with the goals, repeats merge and the order in the file is dropped; writeServiceIDs
    // brings back a fixed order by sorting.
    return QSet<QString>(ids.cbegin(), ids.cend());
}

// Rebuilds the map from a flat array: even positions hold an identifier, odd positions the window
// id that belongs to it. For [A, w1, B, w2] the callback stores A at index 0, inserts A with w1 at
// index 1, stores B at index 2 and inserts B with w2 at index 3.
template<typename Source> QMap<QUuid, QString> readAssignments(Decoder<Source> &in, const Path &path)
{
    QMap<QUuid, QString> result;
    // Declared outside the callback because one pair spans two calls: the even call sets it and
    // the odd call after it uses it. This relies on the elements arriving in order.
    QUuid id;
    in.pairs(path, u"expected identifier and window id in pairs, found an odd number of elements"_s,
        [&](qsizetype index, const Path &at) {
            if (index % 2 != 0) {
                result.insert(id, in.string(at));
                return;
            }
            // The check comes as soon as the identifier is read, so the error names the
            // identifier's own position. For [A, w1, A, w2] it fails at index 2, before w2 could
            // replace w1.
            id = in.uuid(at);
            // A repeated mode would silently lose one of its windows.
            if (result.contains(id))
                fail(at, u"identifier given twice"_s);
        });
    return result;
}

// Reads the top-level object. Numbers such as schemaVersion, step and workdayStartHour are taken
// as plain integers; no range or version is compared in this function.
template<typename Source> OnboardingDraft readDraft(Decoder<Source> &in, const Path &path)
{
    using D = Decoder<Source>;
    OnboardingDraft r;
    // Single values use decoder members, the sets and the map use the helpers above, and lists of
    // records get their element reader as a template argument. A new field has to be added here
    // and in writeDraft under the same key. If it is required, drafts stored before the change no
    // longer decode; an optional one lets them through.
    in.object(path, required("schemaVersion"_L1, r.schemaVersion, &D::integer),
        required("step"_L1, r.step, &D::integer), required("furthestStep"_L1, r.furthestStep, &D::integer),
        required("path"_L1, r.path, &D::template enumeration<OnboardingPath>),
        required("goals"_L1, r.goals, &readGoals<Source>),
        required("role"_L1, r.role, &D::template enumeration<ProfessionalRole>),
        optional("specializationID"_L1, r.specializationID, &D::string),
        required("customRoleName"_L1, r.customRoleName, &D::string),
        required("customSpecializationName"_L1, r.customSpecializationName, &D::string),
        required("workdayStartHour"_L1, r.workdayStartHour, &D::integer),
        required("monitorCount"_L1, r.monitorCount, &D::integer),
        required("structure"_L1, r.structure, &D::template enumeration<WorkspaceStructure>),
        required("configurationDepth"_L1, r.configurationDepth, &D::template enumeration<OnboardingConfigurationDepth>),
        required("projectCount"_L1, r.projectCount, &D::integer),
        required("clientCount"_L1, r.clientCount, &D::integer),
        required("selectedServiceIDs"_L1, r.selectedServiceIDs, &readServiceIDs<Source>),
        required("customServices"_L1, r.customServices,
            &D::template list<CustomOnboardingService, &readCustomService<Source>>),
        required("includeStarterTabs"_L1, r.includeStarterTabs, &D::boolean),
        required("customContextText"_L1, r.customContextText, &D::string),
        required("windowDrafts"_L1, r.windowDrafts, &D::template list<OnboardingWindowDraft, &readWindowDraft<Source>>),
        required("selectedBrowser"_L1, r.selectedBrowser, &D::template enumeration<BrowserKind>),
        required("strategy"_L1, r.strategy, &D::template enumeration<SwitchingStrategy>),
        required("sleepAfterMinutes"_L1, r.sleepAfterMinutes, &D::integer),
        required("confirmDistractions"_L1, r.confirmDistractions, &D::boolean),
        required("keepGlobalTabs"_L1, r.keepGlobalTabs, &D::boolean),
        required("previewModes"_L1, r.previewModes, &D::template list<WorkMode, &D::mode>),
        required("previewAssignments"_L1, r.previewAssignments, &readAssignments<Source>),
        required("previewAutomations"_L1, r.previewAutomations, &D::template list<AutomationRule, &D::automationRule>));
    return r;
}

// ---- Writing

template<typename Out> void writeCustomService(Encoder<Out> &out, const CustomOnboardingService &r)
{
    using E = Encoder<Out>;
    // The table must be a compile-time constant because object() takes it as a template argument.
    // It therefore holds pointers to members, not references into r, and one table serves all
    // records of the type.
    static constexpr auto fields = std::tuple(required("id"_L1, &CustomOnboardingService::id, &E::uuid),
        required("title"_L1, &CustomOnboardingService::title, &E::string),
        required("url"_L1, &CustomOnboardingService::url, &E::string),
        optional("customIconPath"_L1, &CustomOnboardingService::customIconPath, &E::string));
    out.template object<fields>(r);
}

template<typename Out> void writeWindowDraft(Encoder<Out> &out, const OnboardingWindowDraft &r)
{
    using E = Encoder<Out>;
    // Keys and required marks repeat those in readWindowDraft; change them together.
    static constexpr auto fields
        = std::tuple(required("snapshot"_L1, &OnboardingWindowDraft::snapshot, &writeWindowSnapshot<Out>),
            required("isSelected"_L1, &OnboardingWindowDraft::isSelected, &E::boolean),
            required("modeName"_L1, &OnboardingWindowDraft::modeName, &E::string),
            required("symbol"_L1, &OnboardingWindowDraft::symbol, &E::string));
    out.template object<fields>(r);
}

// Sets are written sorted, so one draft always gives the same bytes.
template<typename Out> void writeGoals(Encoder<Out> &out, const QSet<OnboardingGoal> &goals)
{
    // QSet iterates in hash order, which can differ between runs, so the goals are copied into a
    // list that can be sorted.
    QList<OnboardingGoal> sorted(goals.cbegin(), goals.cend());
    // Sorts by the enum's numeric value, not by the written name: memory comes before focus.
    // Reordering the enumerators would change the bytes of an unchanged draft, but not its
    // meaning.
    std::sort(sorted.begin(), sorted.end());
    out.template list<OnboardingGoal, &Encoder<Out>::template enumeration<OnboardingGoal>>(sorted);
}

template<typename Out> void writeServiceIDs(Encoder<Out> &out, const QSet<QString> &ids)
{
    QStringList sorted(ids.cbegin(), ids.cend());
    // The default sort is case-sensitive and ignores the locale, so "Mail" comes before "calendar"
    // on every machine.
    sorted.sort();
    out.stringList(sorted);
}

// Produces the layout readAssignments expects: a map of A to w1 and B to w2 becomes the four
// strings A, w1, B, w2.
template<typename Out> void writeAssignments(Encoder<Out> &out, const QMap<QUuid, QString> &assignments)
{
    QStringList flat;
    flat.reserve(2 * assignments.size());
    // QMap iterates in ascending key order, so no sort is needed here, unlike for the sets. The
    // identifiers go out as plain strings, so formatUuid has to give text that the decoder's uuid
    // reader accepts.
    for (auto entry = assignments.constBegin(); entry != assignments.constEnd(); ++entry)
        flat << formatUuid(entry.key()) << entry.value();
    out.stringList(flat);
}

template<typename Out> void writeDraft(Encoder<Out> &out, const OnboardingDraft &r)
{
    using E = Encoder<Out>;
    using Draft = OnboardingDraft;
    // Matches readDraft key for key. The string is what ties a stored value to its field: a C++
    // member can be renamed freely, but a changed string makes stored drafts unreadable.
    static constexpr auto fields = std::tuple(required("schemaVersion"_L1, &Draft::schemaVersion, &E::integer),
        required("step"_L1, &Draft::step, &E::integer), required("furthestStep"_L1, &Draft::furthestStep, &E::integer),
        required("path"_L1, &Draft::path, &E::template enumeration<OnboardingPath>),
        required("goals"_L1, &Draft::goals, &writeGoals<Out>),
        required("role"_L1, &Draft::role, &E::template enumeration<ProfessionalRole>),
        optional("specializationID"_L1, &Draft::specializationID, &E::string),
        required("customRoleName"_L1, &Draft::customRoleName, &E::string),
        required("customSpecializationName"_L1, &Draft::customSpecializationName, &E::string),
        required("workdayStartHour"_L1, &Draft::workdayStartHour, &E::integer),
        required("monitorCount"_L1, &Draft::monitorCount, &E::integer),
        required("structure"_L1, &Draft::structure, &E::template enumeration<WorkspaceStructure>),
        required("configurationDepth"_L1, &Draft::configurationDepth,
            &E::template enumeration<OnboardingConfigurationDepth>),
        required("projectCount"_L1, &Draft::projectCount, &E::integer),
        required("clientCount"_L1, &Draft::clientCount, &E::integer),
        required("selectedServiceIDs"_L1, &Draft::selectedServiceIDs, &writeServiceIDs<Out>),
        required("customServices"_L1, &Draft::customServices,
            &E::template list<CustomOnboardingService, &writeCustomService<Out>>),
        required("includeStarterTabs"_L1, &Draft::includeStarterTabs, &E::boolean),
        required("customContextText"_L1, &Draft::customContextText, &E::string),
        required(
            "windowDrafts"_L1, &Draft::windowDrafts, &E::template list<OnboardingWindowDraft, &writeWindowDraft<Out>>),
        required("selectedBrowser"_L1, &Draft::selectedBrowser, &E::template enumeration<BrowserKind>),
        required("strategy"_L1, &Draft::strategy, &E::template enumeration<SwitchingStrategy>),
        required("sleepAfterMinutes"_L1, &Draft::sleepAfterMinutes, &E::integer),
        required("confirmDistractions"_L1, &Draft::confirmDistractions, &E::boolean),
        required("keepGlobalTabs"_L1, &Draft::keepGlobalTabs, &E::boolean),
        required("previewModes"_L1, &Draft::previewModes, &E::template list<WorkMode, &E::mode>),
        required("previewAssignments"_L1, &Draft::previewAssignments, &writeAssignments<Out>),
        required("previewAutomations"_L1, &Draft::previewAutomations,
            &E::template list<AutomationRule, &E::automationRule>));
    out.template object<fields>(r);
}

} // namespace

QByteArray encodeOnboardingDraft(const OnboardingDraft &draft)
{
    JsonTreeWriter out;
    // The encoder fills out, so out is declared first and outlives it. The object is taken only
    // after writeDraft has returned, when the tree is complete.
    Encoder<JsonTreeWriter> encoder(out, draftCodecOptions);
    writeDraft(encoder, draft);
    // QJsonObject keeps its keys sorted, so the order of the field tables does not show in the
    // bytes.
    return QJsonDocument(out.takeObject()).toJson(QJsonDocument::Compact);
}

OnboardingDraft decodeOnboardingDraft(const QByteArray &json)
{
    JsonTreeReader in(parseDocumentObject(json));
    Decoder<JsonTreeReader> decoder(in, draftCodecOptions);
    // The empty path stands for the root. Keys and indexes are added on the way down, which gives
    // error positions such as customServices[1].url.
    return readDraft(decoder, Path());
}

} // namespace Quorvel
