/*
 * Supplies the shared script runner for Linux, which sends nothing anywhere and answers each
 * script with the same failure message.
 */
#include "ScriptRunner.h"

#include <QLoggingCategory>

namespace Quorvel {

namespace {
Q_LOGGING_CATEGORY(scriptLog, "quorvel.scripting")
}

ScriptRunner &ScriptRunner::system()
{
    static LinuxScriptRunner runner;
    return runner;
}

ScriptOutcome LinuxScriptRunner::run(const QString &source)
{
    // Logs the length of the script, not its text.
    qCDebug(scriptLog) << "Browser script not run: no scripting channel on this system," << source.size()
                       << "characters";
    return ScriptOutcome::failure(unavailableMessage());
}

QString LinuxScriptRunner::unavailableMessage()
{
    return QStringLiteral("Управление окнами и вкладками браузера через сценарии в Linux недоступно.");
}

} // namespace Quorvel
