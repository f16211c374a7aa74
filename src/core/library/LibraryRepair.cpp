#include "core/library/LibraryRepair.h"

#include "core/library/LibraryChain.h"
#include "model/RussianText.h"
#include "storage/EmptyStateFactory.h"

#include <algorithm>
#include <optional>

namespace Quorvel::LibraryRepair {

using namespace Qt::StringLiterals;

namespace {

using LibraryChain::recentlyClosedLimit;
using LibraryChain::snapshotLimit;

struct Translation {
    QStringView from;
    QStringView to;
};

// Whole-value translations of the texts the first versions seeded in English.
constexpr Translation modeNames[] = {
    { u"Development", u"Разработка" },
    { u"Design", u"Дизайн" },
    { u"Research", u"Исследования" },
    { u"Personal", u"Личное" },
    { u"New mode", u"Новый режим" },
};

constexpr Translation sessionGoals[] = {
    { u"Ship the browser connector", u"Завершить браузерный коннектор" },
    { u"Continue where you left off", u"Продолжить с места остановки" },
    { u"Define this session", u"Определите цель сессии" },
};

constexpr Translation ruleTitles[] = {
    { u"Route GitHub to Development", u"Открывать GitHub в «Разработке»" },
    { u"Sleep inactive tabs", u"Усыплять неактивные вкладки" },
    { u"Suggest Personal in the evening", u"Предлагать «Личное» вечером" },
};

// The history texts were built by concatenation, so they are rewritten piece by piece. Order
// matters: "Personal Copy" must go before "Personal" leaves " Copy" behind.
constexpr Translation historyTitlePieces[] = {
    { u"Switched to ", u"Переключение на " },
    { u"Snapshot saved", u"Снимок сохранён" },
    { u"Temporary tab restored", u"Временная вкладка восстановлена" },
    { u"Personal Copy", u"«Личное — копия»" },
    { u"Development", u"«Разработка»" },
    { u"Research", u"«Исследования»" },
    { u"Design", u"«Дизайн»" },
    { u"Personal", u"«Личное»" },
};

constexpr Translation historyDetailPieces[] = {
    { u"tabs ready", u"вкладок готово" },
    { u"snapshot secured", u"снимок сохранён" },
    { u"tabs restored", u"вкладок восстановлено" },
    { u"tabs slept", u"вкладок усыплено" },
};

QString ruleDetailFor(const QString &english)
{
    const QString domain = QString::fromUtf16(seedRuleDomain);
    if (english == u"When "_s + domain + u" opens outside a mode"_s)
        return u"Если "_s + domain + u" открыт вне режима"_s;
    if (english == u"After 30 minutes, except core tabs"_s)
        return u"Через 30 минут, кроме основных вкладок"_s;
    if (english == u"At 19:00 on weekdays"_s)
        return u"В 19:00 по будням"_s;
    return english;
}

template<std::size_t N> bool translate(QString &text, const Translation (&table)[N])
{
    for (const Translation &row : table) {
        if (text == row.from) {
            text = row.to.toString();
            return true;
        }
    }
    return false;
}

template<std::size_t N> void replacePieces(QString &text, const Translation (&table)[N])
{
    for (const Translation &row : table)
        text.replace(row.from.data(), row.from.size(), row.to.data(), row.to.size(), Qt::CaseSensitive);
}

// A decimal integer as the old versions wrote it: an optional sign, then ASCII digits only (no
// white space, no other digits). A number too large for 64 bits is not a count either.
std::optional<qint64> parseCount(QStringView text)
{
    const QStringView digits = text.startsWith(u'+') || text.startsWith(u'-') ? text.sliced(1) : text;
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

// "12 вкладок готово" was written for every count; the count now picks the noun's form.
void repairTabCountPlural(QString &detail)
{
    // Split at the first space after a non-empty piece: leading spaces give no empty first piece.
    qsizetype start = 0;
    while (start < detail.size() && detail.at(start) == u' ')
        ++start;
    const qsizetype space = detail.indexOf(u' ', start);
    if (space < 0)
        return;
    const QStringView count = QStringView(detail).sliced(start, space - start);
    const QStringView rest = QStringView(detail).sliced(space + 1);
    static constexpr QStringView ready = u"вкладок готово";
    static constexpr qsizetype nounLength = QStringView(u"вкладок").size();
    if (!rest.startsWith(ready))
        return;
    const std::optional<qint64> n = parseCount(count);
    if (!n)
        return;
    detail = RussianText::tabs(*n) + rest.sliced(nounLength);
}

void translateSeedTexts(PersistedState &state)
{
    static constexpr QStringView copySuffix = u" Copy";
    for (WorkMode &mode : state.modes) {
        if (!translate(mode.name, modeNames) && mode.name.endsWith(copySuffix)) {
            QString base = mode.name.first(mode.name.size() - copySuffix.size());
            translate(base, modeNames);
            mode.name = base + u" — копия"_s;
        }
        translate(mode.sessionGoal, sessionGoals);
    }
    for (HistoryEvent &event : state.history) {
        replacePieces(event.title, historyTitlePieces);
        replacePieces(event.detail, historyDetailPieces);
        repairTabCountPlural(event.detail);
    }
    for (AutomationRule &rule : state.automations) {
        translate(rule.title, ruleTitles);
        rule.detail = ruleDetailFor(rule.detail);
    }
    state.schemaVersion = 3;
}

std::optional<QUuid> seedTarget(const PersistedState &state, QStringView name)
{
    for (const WorkMode &mode : state.modes) {
        if (mode.name == name)
            return mode.id;
    }
    if (state.modes.isEmpty())
        return std::nullopt;
    return state.modes.constFirst().id;
}

// The seed rules were once saved without targets or with targets of modes that were renamed; they
// are pointed at the seed modes again and given the defaults they were seeded with.
void repairSeedRules(PersistedState &state)
{
    const std::optional<QUuid> development = seedTarget(state, u"Разработка");
    const std::optional<QUuid> personal = seedTarget(state, u"Личное");
    for (AutomationRule &rule : state.automations) {
        switch (rule.trigger) {
        case AutomationTrigger::domain:
            rule.targetModeID = development;
            if (!rule.domain)
                rule.domain = QString::fromUtf16(seedRuleDomain);
            break;
        case AutomationTrigger::idle:
            rule.targetModeID = development;
            if (!rule.idleMinutes)
                rule.idleMinutes = 30;
            break;
        case AutomationTrigger::time:
            rule.targetModeID = personal;
            if (!rule.hour)
                rule.hour = 19;
            if (!rule.minute)
                rule.minute = 0;
            break;
        case AutomationTrigger::meeting:
        case AutomationTrigger::externalLink:
        case AutomationTrigger::exitMode:
            break;
        }
    }
    state.schemaVersion = 4;
}

} // namespace

Outcome normalizeLoaded(PersistedState &state, const Clock &clock)
{
    Outcome outcome = Outcome::unchanged;
    if (state.modes.isEmpty()) {
        // Replacing the whole library would throw away the inbox, history and rules of a library
        // that merely lost its modes; only the missing mode is supplied.
        const PersistedState firstRun = EmptyStateFactory::make(clock);
        state.modes.append(firstRun.modes);
        state.activeModeID = firstRun.activeModeID;
        outcome = Outcome::modesWereMissing;
    }

    const bool activeModeExists = std::any_of(state.modes.cbegin(), state.modes.cend(),
        [&state](const WorkMode &mode) { return mode.id == state.activeModeID; });
    if (!activeModeExists)
        state.activeModeID = state.modes.constFirst().id;

    LibraryChain::capHistory(state);
    if (state.snapshots.size() > snapshotLimit)
        state.snapshots.resize(snapshotLimit);
    if (state.recentlyClosedTabs.size() > recentlyClosedLimit)
        state.recentlyClosedTabs.resize(recentlyClosedLimit);

    // Modes are found by id too: a second mode under the id of an earlier one (a foreign file's)
    // would be listed twice in every menu and edited, switched to and deleted as the first.
    QSet<QUuid> modeIDs;
    for (WorkMode &mode : state.modes) {
        if (modeIDs.contains(mode.id))
            mode.id = QUuid::createUuid();
        modeIDs.insert(mode.id);
    }
    for (WorkMode &mode : state.modes) {
        if (mode.name.trimmed().isEmpty())
            mode.name = unnamedModeName.toString();
        // Every edit finds a tab by its id: a copy that shares the id of an earlier tab of the
        // mode (written by a foreign or older file) would be excluded, moved or closed with it.
        QSet<QUuid> seen;
        for (BrowserTab &tab : mode.tabs) {
            if (seen.contains(tab.id))
                tab.id = QUuid::createUuid();
            seen.insert(tab.id);
        }
    }
    return outcome;
}

void migrateSeedContent(PersistedState &state)
{
    if (state.schemaVersion < 3)
        translateSeedTexts(state);
    if (state.schemaVersion < 4)
        repairSeedRules(state);
    // The recently closed list became explicit here; in memory it is always a list, so only the
    // version moves.
    if (state.schemaVersion < 5)
        state.schemaVersion = 5;
}

} // namespace Quorvel::LibraryRepair
