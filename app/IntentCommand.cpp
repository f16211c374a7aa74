#include "IntentCommand.h"

#include "core/StoreErrors.h"
#include "model/BoundedText.h"
#include "model/ModelCodec.h"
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
const QString unreadableLibraryText
    = QStringLiteral("Не удалось прочитать локальные данные Quorvel. Исходный файл сохранён без изменений.");

// The marks and embeddings of bidirectional text: printed raw, one in a name would reorder what the
// terminal shows after it, up to the end of the line.
bool isBidiControl(char16_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Mode names come from the library (imports, templates, a synced copy) and a failure's cause may
// quote a path: a control character in them is printed as its escape, which is valid inside JSON
// too, never handed to the terminal. Other format characters (joiners of emoji, soft hyphens) stay.
QString printable(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control || isBidiControl(c.unicode()))
            shown += QStringLiteral("\\u%1").arg(uint(c.unicode()), 4, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

void say(FILE *stream, const QString &text)
{
    std::fputs(qUtf8Printable(printable(text) + QLatin1Char('\n')), stream);
    std::fflush(stream);
}

struct ModeEntity {
    QString id;
    QString name;
    QString symbol;
    qint64 tabCount = 0;
};

// A name goes to the terminal as its bounded start: a name of megabytes would flood it.
ModeEntity entity(const WorkMode &mode)
{
    return { formatUuid(mode.id), boundedText(mode.name), mode.symbol, qint64(mode.tabs.size()) };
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

struct Library {
    bool readable = false;
    std::optional<PersistedState> state; // nothing when none was saved yet
};

// The saved library. One that cannot be read is reported on standard error, with its cause.
Library loadLibrary()
{
    try {
        return { true, JSONStateRepository::create().load() };
    } catch (...) {
        say(stderr, unreadableLibraryText);
        say(stderr, describe(std::current_exception()));
        return {};
    }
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

// A request is only worth leaving when the application can be told of it: without a fit socket
// folder no application can run (it would not know whether another one does). False, after the
// reason on standard error, when there is none.
bool canReachTheApplication()
{
    const ApplicationInstance::Location location = ApplicationInstance::locate();
    if (!location.directory.isEmpty())
        return true;
    say(stderr, location.error);
    return false;
}

// Tells the running application to act on the preferences; starts it when none answers. A running
// one may be busy for a while (reading a large library), so it is given longer than a glance.
void notify(bool startWhenNone)
{
    if (ApplicationInstance::send(QJsonObject { { QStringLiteral("intent"), true } }, 15000))
        return;
    if (startWhenNone)
        QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
}

int listModes()
{
    const Library library = loadLibrary();
    if (!library.readable)
        return refused;
    QJsonArray list;
    for (const ModeEntity &mode : modes(library.state))
        list.append(toJson(mode));
    const std::optional<ModeEntity> fallback = activeEntity(library.state);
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
        say(stderr, QStringLiteral("Это не id режима: ") + argument);
        say(stderr, QString::fromUtf16(usage));
        return usageError;
    }
    const Library library = loadLibrary();
    if (!library.readable)
        return refused;
    // A request for a mode that does not exist would wait in the preferences and fire whenever
    // a mode with that id turned up; refuse it now instead.
    const QString wanted = formatUuid(id);
    for (const ModeEntity &mode : modes(library.state)) {
        if (mode.id != wanted)
            continue;
        if (!canReachTheApplication() || !leaveRequest(PreferenceKeys::pendingIntentModeID, mode.id))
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
    // A library that cannot be read is not one to finish setting up: the message says which.
    const Library library = loadLibrary();
    if (!library.readable)
        return refused;
    const std::optional<ModeEntity> active = activeEntity(library.state);
    if (!active) {
        say(stderr, QStringLiteral("Сначала завершите настройку Quorvel."));
        return refused;
    }
    if (!canReachTheApplication() || !leaveRequest(PreferenceKeys::pendingIntentModeID, active->id))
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
