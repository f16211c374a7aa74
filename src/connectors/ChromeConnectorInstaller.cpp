/*
 * Registers the native messaging host with a browser and works out what the user has to do to load
 * the extension. installNativeHost() checks the host program, creates the browser's manifest
 * folder and writes the JSON manifest there. extensionGuide() looks for the extension's files and
 * leaves the wording of the steps to ConnectorGuide::stepsFor(). Both take their paths from the
 * Environment given at construction and report failures as ConnectorInstallError. Neither checks
 * that the other has run.
 */
#include "connectors/ChromeConnectorInstaller.h"

#include "platform/AtomicFile.h"
#include "platform/XdgPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

namespace Quorvel {

Q_LOGGING_CATEGORY(lcInstaller, "quorvel.installer")

ConnectorInstallError::ConnectorInstallError(Kind kind, QString detail)
    : std::runtime_error("connector install error")
    , m_kind(kind)
    , m_detail(std::move(detail))
{
}

// The detail is shown for fileFailed only; the other kinds have fixed texts.
QString ConnectorInstallError::description() const
{
    switch (m_kind) {
    case Kind::hostBinaryMissing:
        return QStringLiteral("В приложении отсутствует нативный хост Quorvel.");
    case Kind::extensionMissing:
        return QStringLiteral("Не удалось найти встроенное расширение браузера.");
    case Kind::safariExtensionRequiresSignedBuild:
        return QStringLiteral("Safari требует подписанное Safari Web Extension. Для текущей сборки доступно "
                              "безопасное управление окнами через рабочий стол Linux.");
    case Kind::fileFailed:
        return QStringLiteral("Не удалось записать манифест нативного хоста: ") + m_detail;
    }
    return {};
}

ChromeConnectorInstaller::Environment ChromeConnectorInstaller::defaultEnvironment()
{
    Environment environment;
    // applicationDirPath() needs a living QCoreApplication, so the default constructor, which
    // comes through here, must not run before the application object exists.
    const QString programFolder = QCoreApplication::applicationDirPath();
    environment.hostExecutable = programFolder + QStringLiteral("/QuorvelNativeHost");
    // cleanPath() folds the "..": a program in /opt/quorvel/bin gets /opt/quorvel/share/quorvel.
    environment.resourcesDirectory = QDir::cleanPath(programFolder + QStringLiteral("/../share/quorvel"));
    // Firefox's own id names the folder; Debian's Firefox reads both.
    for (const char *root : { "/usr/share/mozilla/extensions/", "/usr/lib/mozilla/extensions/" })
        environment.systemAddonFolders.append(
            QLatin1String(root) + QStringLiteral("{ec8030f7-c20a-464f-9b0e-13a3a9e97384}"));
    return environment;
}

ChromeConnectorInstaller::ChromeConnectorInstaller()
    : ChromeConnectorInstaller(defaultEnvironment())
{
}

ChromeConnectorInstaller::ChromeConnectorInstaller(Environment environment)
    : m_environment(std::move(environment))
{
}

QString ChromeConnectorInstaller::manifestFolder(BrowserKind kind)
{
    const QString config = XdgPaths::configHome();
    switch (kind) {
    case BrowserKind::chrome:
        return config + QStringLiteral("/google-chrome/NativeMessagingHosts");
    case BrowserKind::brave:
        return config + QStringLiteral("/BraveSoftware/Brave-Browser/NativeMessagingHosts");
    case BrowserKind::edge:
        return config + QStringLiteral("/microsoft-edge/NativeMessagingHosts");
    case BrowserKind::chromium:
        return config + QStringLiteral("/chromium/NativeMessagingHosts");
    case BrowserKind::firefox:
        return XdgPaths::home() + QStringLiteral("/.mozilla/native-messaging-hosts");
    case BrowserKind::safari:
        break;
    }
    return {};
}

QString ChromeConnectorInstaller::manifestPath(BrowserKind kind)
{
    const QString folder = manifestFolder(kind);
    // The empty folder is passed on as an empty path. Joined as usual, Safari's would become a
    // file in the root folder.
    return folder.isEmpty() ? QString() : folder + u'/' + QLatin1String(manifestFileName);
}

// ConnectorGuide::stepsFor() cuts the last character off the addresses of the Chromium family, so
// they have to keep their closing slash.
QString ChromeConnectorInstaller::extensionsPage(BrowserKind kind)
{
    switch (kind) {
    case BrowserKind::chrome:
    case BrowserKind::chromium:
        return QStringLiteral("chrome://extensions/");
    case BrowserKind::brave:
        return QStringLiteral("brave://extensions/");
    case BrowserKind::edge:
        return QStringLiteral("edge://extensions/");
    case BrowserKind::firefox:
        return QStringLiteral("about:debugging#/runtime/this-firefox");
    case BrowserKind::safari:
        break;
    }
    return {};
}

void ChromeConnectorInstaller::installNativeHost(BrowserKind kind) const
{
    const QFileInfo host(m_environment.hostExecutable);
    // The manifest hands this path to the browser, which on Linux requires an absolute one.
    // isFile() is needed beside isExecutable() because a folder can carry the executable bit too.
    if (!host.isAbsolute() || !host.isFile() || !host.isExecutable())
        throw ConnectorInstallError(ConnectorInstallError::Kind::hostBinaryMissing);
    // Has to come before the folder is used, because manifestFolder() is empty for Safari.
    if (kind == BrowserKind::safari)
        throw ConnectorInstallError(ConnectorInstallError::Kind::safariExtensionRequiresSignedBuild);

    const QString folder = manifestFolder(kind);
    // mkpath() also succeeds when the folder already exists, so installing again is fine. For a
    // browser that has never been started it creates the missing parent folders as well.
    if (!QDir().mkpath(folder))
        throw ConnectorInstallError(ConnectorInstallError::Kind::fileFailed, folder);

    QJsonObject manifest;
    // Browsers look the host up by this name, so it must equal manifestFileName without ".json".
    // Change both together, along with the name the extension connects to.
    manifest.insert(QLatin1String("name"), QStringLiteral("com.quorvel.connector"));
    manifest.insert(QLatin1String("description"), QStringLiteral("Мост Native Messaging для Quorvel"));
    manifest.insert(QLatin1String("path"), host.absoluteFilePath());
    manifest.insert(QLatin1String("type"), QStringLiteral("stdio"));
    // The two families name their allow list differently: Firefox expects add-on ids, the Chromium
    // family expects extension origins including the closing slash.
    if (kind == BrowserKind::firefox)
        manifest.insert(QLatin1String("allowed_extensions"), QJsonArray { QLatin1String(firefoxExtensionId) });
    else
        manifest.insert(QLatin1String("allowed_origins"), QJsonArray { QLatin1String(chromiumExtensionOrigin) });
    // QJsonObject keeps its keys sorted, so the indented text lists them in order.
    const QByteArray bytes = QJsonDocument(manifest).toJson(QJsonDocument::Indented);

    // Browsers read the manifest at any moment: it is replaced whole or not at all.
    const QString path = manifestPath(kind);
    try {
        AtomicFile::write(path, bytes);
    } catch (const FileError &error) {
        // The user gets the path with the readable reason in brackets, while the technical text of
        // what() goes to the log only.
        const QString reason = path + QStringLiteral(" (") + error.userReason() + u')';
        qCWarning(lcInstaller, "Cannot write the native host manifest %s", error.what());
        throw ConnectorInstallError(ConnectorInstallError::Kind::fileFailed, reason);
    }
    qCInfo(lcInstaller, "Native host manifest written to %s", qPrintable(path));
}

bool ChromeConnectorInstaller::hasSystemAddon() const
{
    const QLatin1String id(firefoxExtensionId);
    // One hit in either form is enough: a folder named after the id with a manifest.json inside,
    // or a file named after the id with ".xpi" added. With no folders configured the answer is
    // false.
    for (const QString &folder : m_environment.systemAddonFolders) {
        if (QFileInfo(folder + u'/' + id + QStringLiteral("/manifest.json")).isFile()
            || QFileInfo(folder + u'/' + id + QStringLiteral(".xpi")).isFile())
            return true;
    }
    return false;
}

ConnectorGuide ChromeConnectorInstaller::extensionGuide(BrowserKind kind) const
{
    if (kind == BrowserKind::safari)
        throw ConnectorInstallError(ConnectorInstallError::Kind::safariExtensionRequiresSignedBuild);
    ConnectorGuide guide;
    guide.kind = kind;
    // Returns before the resources are looked at, so a Firefox with the system add-on gets its
    // guide even when no extension folder was shipped. The folder and addonFile stay empty.
    if (kind == BrowserKind::firefox && hasSystemAddon()) {
        guide.systemAddon = true;
        guide.steps = ConnectorGuide::stepsFor(kind, true, false);
        return guide;
    }
    const QString resources = m_environment.resourcesDirectory;
    const QString folder = resources
        + (kind == BrowserKind::firefox ? QStringLiteral("/FirefoxExtension") : QStringLiteral("/ChromeExtension"));
    // An empty resources path would turn the folder into "/ChromeExtension" in the root, so it is
    // ruled out first. Testing for manifest.json also rejects a folder that exists but holds no
    // extension.
    if (resources.isEmpty() || !QFileInfo(folder + QStringLiteral("/manifest.json")).isFile())
        throw ConnectorInstallError(ConnectorInstallError::Kind::extensionMissing);
    guide.folder = QDir::cleanPath(folder);
    const QString addon = resources + u'/' + QLatin1String(firefoxAddonFileName);
    // The packed add-on is optional: without it addonFile stays empty and the guide offers only
    // the temporary add-on.
    if (kind == BrowserKind::firefox && QFileInfo(addon).isFile())
        guide.addonFile = QDir::cleanPath(addon);
    // The flag is taken from addonFile itself, so the steps mention a file exactly when the guide
    // has a path to show.
    guide.steps = ConnectorGuide::stepsFor(kind, false, !guide.addonFile.isEmpty());
    return guide;
}

} // namespace Quorvel
