#include "ApplicationOptions.h"

#include "QuorvelVersion.h"

namespace Quorvel {

ProgramOptions::Program applicationProgram()
{
    return {
        QStringLiteral("Quorvel"),
        QStringLiteral(QUORVEL_VERSION),
        QStringLiteral("Использование: Quorvel [quorvel://continue]\n"
                       "       Quorvel --intent switch <id режима> | continue | pause | list-modes\n"
                       "\n"
                       "Режимы работы в браузере. Без параметров открывает окно Quorvel или окно уже\n"
                       "запущенного экземпляра; адрес quorvel://continue возвращает активный режим.\n"
                       "\n"
                       "  --intent …     выполнить действие без окна: 0 — готово, 1 — настройка не завершена\n"
                       "                 или библиотека не читается, 2 — ошибка в параметрах или неизвестный режим\n"
                       "  -h, --help     показать эту справку\n"
                       "  -v, --version  показать версию\n"),
        {},
        true,
    };
}

} // namespace Quorvel
