/*
 * Words the steps for loading the connector extension, choosing by browser and, for Firefox, by
 * the form in which the add-on is available. The result is plain text in the order the user
 * follows, and nothing is looked up on disk: the caller passes in what it found. Safari gets an
 * empty list.
 */
#include "connectors/ConnectorGuide.h"

#include "connectors/ChromeConnectorInstaller.h"

namespace Quorvel {

namespace {

// Every list of steps ends with this sentence, so it is kept in one place.
QString connectedAtLast()
{
    return QStringLiteral("Как только расширение ответит, на карточке появится «Расширение подключено».");
}

} // namespace

QStringList ConnectorGuide::stepsFor(BrowserKind kind, bool systemAddon, bool hasAddonFile)
{
    if (kind == BrowserKind::safari)
        return {};
    if (kind != BrowserKind::firefox) {
        QString page = ChromeConnectorInstaller::extensionsPage(kind);
        page.chop(1); // typed without the closing slash
        return {
            QStringLiteral("Откройте %1 и введите в адресной строке %2 — по ссылке извне браузер эту страницу "
                           "не открывает.")
                .arg(displayName(kind), page),
            QStringLiteral("Включите на этой странице «Режим разработчика»."),
            QStringLiteral("Нажмите «Загрузить распакованное расширение» и выберите папку, путь к которой "
                           "показан ниже."),
            connectedAtLast(),
        };
    }
    // The system add-on wins over a packed file: hasAddonFile is not consulted here, as nothing
    // has to be loaded by hand.
    if (systemAddon) {
        return {
            QStringLiteral("Дополнение Quorvel установлено в системе, и Firefox включает его сам."),
            QStringLiteral("Перезапустите Firefox: закройте все его окна и откройте его снова."),
            connectedAtLast(),
        };
    }
    QStringList steps;
    // With a packed file the lasting installation takes two steps, the setting and then the file,
    // and the temporary add-on follows as an alternative. Without one the temporary add-on is the
    // only way, so its step has to say that it ends with a restart.
    if (hasAddonFile) {
        steps << QStringLiteral("Откройте в Firefox адрес about:config и задайте настройке "
                                "xpinstall.signatures.required значение false: так Firefox ESR из Debian "
                                "устанавливает дополнения без подписи.")
              << QStringLiteral("Откройте about:addons, в меню ⚙ выберите «Установить дополнение из файла…» и "
                                "укажите файл дополнения, путь к которому показан ниже.")
              << QStringLiteral("Или, не меняя настроек, загрузите временное дополнение, которое действует до "
                                "перезапуска Firefox: откройте about:debugging#/runtime/this-firefox, нажмите "
                                "«Загрузить временное дополнение…» и выберите manifest.json в папке ниже.");
    } else {
        steps << QStringLiteral("Откройте в Firefox адрес about:debugging#/runtime/this-firefox, нажмите "
                                "«Загрузить временное дополнение…» и выберите manifest.json в папке ниже. "
                                "Такое дополнение действует до перезапуска Firefox.");
    }
    steps << connectedAtLast();
    return steps;
}

} // namespace Quorvel
