#include "BrowserDiscoveryService.h"

#include "platform/ProcessLauncher.h"
#include "platform/ProgramVersionProbe.h"
#include "platform/XdgPaths.h"

#include <QDir>
#include <QFileInfo>

namespace Quorvel {

BrowserDiscoveryService::BrowserDiscoveryService(ProgramVersionProbe *versionProbe)
    : m_versionProbe(versionProbe ? versionProbe : &ProgramVersionProbe::shared())
{
}

QString BrowserDiscoveryService::manifestFileName()
{
    return QStringLiteral("com.quorvel.connector.json");
}

std::optional<QString> BrowserDiscoveryService::manifestFolder(BrowserKind kind)
{
    const QDir config(XdgPaths::configHome());
    switch (kind) {
    case BrowserKind::chrome:
        return config.filePath(QStringLiteral("google-chrome/NativeMessagingHosts"));
    case BrowserKind::brave:
        return config.filePath(QStringLiteral("BraveSoftware/Brave-Browser/NativeMessagingHosts"));
    case BrowserKind::edge:
        return config.filePath(QStringLiteral("microsoft-edge/NativeMessagingHosts"));
    case BrowserKind::chromium:
        return config.filePath(QStringLiteral("chromium/NativeMessagingHosts"));
    case BrowserKind::firefox:
        return QDir(XdgPaths::home()).filePath(QStringLiteral(".mozilla/native-messaging-hosts"));
    case BrowserKind::safari:
        return std::nullopt;
    }
    return std::nullopt;
}

bool BrowserDiscoveryService::nativeHostManifestExists(BrowserKind kind)
{
    const auto folder = manifestFolder(kind);
    if (!folder)
        return false;
    return QFileInfo(QDir(*folder).filePath(manifestFileName())).isFile();
}

QList<BrowserConnection> BrowserDiscoveryService::discover(BrowserKind selected) const
{
    const QList<BrowserKind> kinds = allCases<BrowserKind>();
    QList<QString> executables;
    QStringList installed;
    for (const BrowserKind kind : kinds) {
        const QString executable = findExecutableOnPath(executableNames(kind));
        executables.append(executable);
        if (!executable.isEmpty())
            installed.append(executable);
    }
    // All versions in one batch, so that slow programs are waited for together, not one by one.
    const auto versions = m_versionProbe->versions(installed);

    QList<BrowserConnection> connections;
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        BrowserConnection connection;
        connection.kind = kinds[i];
        connection.isInstalled = !executables[i].isEmpty();
        connection.isSelected = kinds[i] == selected;
        connection.extensionConnected = false;
        connection.nativeHostConnected = nativeHostManifestExists(kinds[i]);
        if (connection.isInstalled)
            connection.version = versions.value(executables[i]);
        connections.append(connection);
    }
    return connections;
}

} // namespace Quorvel
