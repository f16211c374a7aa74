/*
 * Turns the words of a command line into one JSON request or a problem text for the user, and
 * supplies the program's name, version and help. startRequest looks at the number of words, then
 * at addresses, then at files, whose kind openedFileKind reads from the name alone. Nothing here
 * touches the disk, so the path of a missing file passes as well.
 */
#include "ApplicationOptions.h"

#include "QuorvelVersion.h"

#include <QDir>
#include <QRegularExpression>
#include <QUrl>

namespace Quorvel {

ProgramOptions::Program applicationProgram()
{
    return {
        QStringLiteral("Quorvel"),
        QStringLiteral(QUORVEL_VERSION),
        QStringLiteral("Использование: Quorvel [quorvel://continue | ФАЙЛ]\n"
                       "       Quorvel --intent switch <id режима> | continue | pause | list-modes\n"
                       "\n"
                       "Режимы работы в браузере. Без параметров открывает окно Quorvel или окно уже\n"
                       "запущенного экземпляра; адрес quorvel://continue возвращает активный режим.\n"
                       "ФАЙЛ .quorvelbackup восстанавливает библиотеку из резервной копии (после ввода\n"
                       "её пароля), ФАЙЛ .quorvelmode добавляет режим из шаблона.\n"
                       "\n"
                       "  --intent …     выполнить действие без окна: 0 — готово, 1 — настройка не завершена\n"
                       "                 или библиотека не читается, 2 — ошибка в параметрах или неизвестный режим\n"
                       "  -h, --help     показать эту справку\n"
                       "  -v, --version  показать версию\n"),
        {},
        true,
    };
}

OpenedFile openedFileKind(const QString &path)
{
    // Only the end of the name counts, in any letter case: "Work.QUORVELBACKUP" is a backup,
    // "work.quorvelmode.zip" is other.
    if (path.endsWith(QLatin1String(".quorvelbackup"), Qt::CaseInsensitive))
        return OpenedFile::backup;
    if (path.endsWith(QLatin1String(".quorvelmode"), Qt::CaseInsensitive))
        return OpenedFile::modeTemplate;
    return OpenedFile::other;
}

StartRequest startRequest(const QStringList &words, const QString &workingDirectory)
{
    if (words.isEmpty())
        return { QJsonObject { { QStringLiteral("show"), true } }, {} };
    if (words.size() > 1)
        return { {}, QStringLiteral("лишний аргумент «") + words[1] + QStringLiteral("»") };
    const QString &word = words.front();
    // A word that begins with a scheme is an address; a file manager may give a file as file://.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    QString path = word;
    // The colon has to come before any slash, so "/home/a:b.quorvelmode" stays a path.
    if (scheme.match(word).hasMatch()) {
        const QUrl url(word);
        if (!url.isLocalFile())
            return { QJsonObject { { QStringLiteral("url"), word }, { QStringLiteral("show"), false } }, {} };
        path = url.toLocalFile();
    }
    if (path.isEmpty() || openedFileKind(path) == OpenedFile::other) {
        return { {},
            QStringLiteral("«") + word
                + QStringLiteral("» не открыть: Quorvel открывает резервные копии (.quorvelbackup) и шаблоны режимов "
                                 "(.quorvelmode)") };
    }
    // From /home/u, "b/../a.quorvelmode" becomes /home/u/a.quorvelmode; an absolute path ignores
    // workingDirectory.
    return { QJsonObject { { QStringLiteral("open"), QDir::cleanPath(QDir(workingDirectory).absoluteFilePath(path)) } },
        {} };
}

} // namespace Quorvel
