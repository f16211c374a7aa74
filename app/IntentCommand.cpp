#include "IntentCommand.h"

#include "core/StoreErrors.h"
#include "model/RussianText.h"
#include "platform/ApplicationInstance.h"
#include "platform/Preferences.h"
#include "storage/JSONStateRepository.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <cstdio>
#include <optional>

namespace Quorvel::IntentCommand {

namespace {

const char16_t *const usage = u"Использование: Quorvel --intent switch <id режима> | continue | pause | list-modes";

void say(FILE *stream, const QString &text)
{
    std::fputs(qUtf8Printable(text + QLatin1Char('\n')), stream);
    std::fflush(stream);
}

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

struct ModeEntity {
    QString id;
    QString name;
    QString symbol;
    qint64 tabCount = 0;
};

ModeEntity entity(const WorkMode &mode)
{
    return { uuidText(mode.id), mode.name, mode.symbol, qint64(mode.tabs.size()) };
}

QJsonObject toJson(const ModeEntity &mode)
{
    return QJsonObject {
        { QStringLiteral("id"), mode.id },
        { QStringLiteral("name"), mode.name },
        { QStringLiteral("symbol"), mode.symbol },
        { QStringLiteral("tabCount"), mode.tabCount },
        { QStringLiteral("subtitle"), RussianText::tabs(mode.tabCount) },
    };
}

// The saved library; nothing when none was saved yet. Throws what the repository throws.
std::optional<PersistedState> loadLibrary()
{
    JSONStateRepository repository = JSONStateRepository::create();
    return repository.load();
}

QList<ModeEntity> modes(const std::optional<PersistedState> &library)
{
    QList<ModeEntity> entities;
    if (!library)
        return entities;
    for (const WorkMode &mode : library->modes) {
        if (!mode.isArchived)
            entities.append(entity(mode));
    }
    return entities;
}

std::optional<ModeEntity> activeEntity(const std::optional<PersistedState> &library)
{
    if (!library)
        return std::nullopt;
    for (const WorkMode &mode : library->modes) {
        if (mode.id == library->activeModeID)
            return entity(mode);
    }
    return std::nullopt;
}

// Leaves a request in the preferences file, where the running application reads it. False, after
// a line on standard error, when the file could not be written.
template<typename T, typename Value> bool leaveRequest(const PreferenceKey<T> &key, const Value &value)
{
    Preferences preferences;
    preferences.setValue(key, value);
    if (preferences.flush())
        return true;
    say(stderr, QStringLiteral("Не удалось записать настройки Quorvel: ") + preferences.filePath());
    return false;
}

// Tells the running application to act on the preferences; starts it when none answers.
void notify(bool startWhenNone)
{
    if (ApplicationInstance::send(QJsonObject { { QStringLiteral("intent"), true } }))
        return;
    if (startWhenNone)
        QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
}

int listModes()
{
    std::optional<PersistedState> library;
    try {
        library = loadLibrary();
    } catch (...) {
        say(stderr, describe(std::current_exception()));
        return refused;
    }
    QJsonArray list;
    for (const ModeEntity &mode : modes(library))
        list.append(toJson(mode));
    const std::optional<ModeEntity> fallback = activeEntity(library);
    const QJsonObject answer {
        { QStringLiteral("modes"), list },
        { QStringLiteral("default"), fallback ? QJsonValue(toJson(*fallback)) : QJsonValue(QJsonValue::Null) },
    };
    say(stdout, QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact)));
    return succeeded;
}

int switchMode(const QString &argument)
{
    const QUuid id = QUuid::fromString(argument);
    if (id.isNull()) {
        say(stderr, QString::fromUtf16(usage));
        return usageError;
    }
    std::optional<PersistedState> library;
    try {
        library = loadLibrary();
    } catch (...) {
        say(stderr, describe(std::current_exception()));
        return refused;
    }
    // A request for a mode that does not exist would wait in the preferences and fire whenever
    // a mode with that id turned up; refuse it now instead.
    const QString wanted = uuidText(id);
    for (const ModeEntity &mode : modes(library)) {
        if (mode.id != wanted)
            continue;
        if (!leaveRequest(PreferenceKeys::pendingIntentModeID, mode.id))
            return refused;
        notify(true);
        say(stdout, QStringLiteral("Открываю режим «") + mode.name + QStringLiteral("»."));
        return succeeded;
    }
    say(stderr, QStringLiteral("Режим не найден: ") + argument);
    return usageError;
}

int continueWork()
{
    std::optional<PersistedState> library;
    try {
        library = loadLibrary();
    } catch (...) {
        // Counts as no library.
    }
    const std::optional<ModeEntity> active = activeEntity(library);
    if (!active) {
        say(stderr, QStringLiteral("Сначала завершите настройку Quorvel."));
        return refused;
    }
    if (!leaveRequest(PreferenceKeys::pendingIntentModeID, active->id))
        return refused;
    notify(true);
    say(stdout, QStringLiteral("Возвращаю режим «") + active->name + QStringLiteral("»."));
    return succeeded;
}

int pause()
{
    if (!leaveRequest(PreferenceKeys::managementPaused, true))
        return refused;
    notify(false);
    say(stdout, QStringLiteral("Автоматическое управление Quorvel приостановлено."));
    return succeeded;
}

} // namespace

int run(const QStringList &arguments)
{
    const QString verb = arguments.value(0);
    if (verb == QLatin1String("switch") && arguments.size() == 2)
        return switchMode(arguments[1]);
    if (arguments.size() == 1) {
        if (verb == QLatin1String("continue"))
            return continueWork();
        if (verb == QLatin1String("pause"))
            return pause();
        if (verb == QLatin1String("list-modes"))
            return listModes();
    }
    say(stderr, QString::fromUtf16(usage));
    return usageError;
}

} // namespace Quorvel::IntentCommand
