#include "BrowserDiscoveryService.h"

#include "ChromeConnectorInstaller.h"
#include "platform/ProcessLauncher.h"
#include "platform/ProgramVersionProbe.h"

#include <QFileInfo>

namespace Quorvel {

BrowserDiscoveryService::BrowserDiscoveryService(ProgramVersionProbe *versionProbe)
    : m_versionProbe(versionProbe ? versionProbe : &ProgramVersionProbe::shared())
{
}

bool BrowserDiscoveryService::nativeHostManifestExists(BrowserKind kind)
{
    const QString manifest = ChromeConnectorInstaller::manifestPath(kind);
    return !manifest.isEmpty() && QFileInfo(manifest).isFile();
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
