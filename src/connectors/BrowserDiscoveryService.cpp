/*
 * Builds one connection record per browser kind from what is on disk and on PATH. Executables are
 * looked up first, then their versions are asked for in one batch, and a last pass joins both with
 * the manifest check. The executables list runs parallel to the kinds, so both are read by the
 * same index.
 */
#include "BrowserDiscoveryService.h"

#include "ChromeConnectorInstaller.h"
#include "platform/ProcessLauncher.h"
#include "platform/ProgramVersionProbe.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace Quorvel {

BrowserDiscoveryService::BrowserDiscoveryService(ProgramVersionProbe *versionProbe)
    : m_versionProbe(versionProbe ? versionProbe : &ProgramVersionProbe::shared())
{
}

bool BrowserDiscoveryService::nativeHostManifestExists(BrowserKind kind)
{
    const QString manifest = ChromeConnectorInstaller::manifestPath(kind);
    if (manifest.isEmpty() || !QFileInfo(manifest).isFile())
        return false;
    // The installer writes a few hundred bytes; anything far larger is not its manifest.
    constexpr qint64 largest = 64 * 1024;
    QFile file(manifest);
    // The size is checked before opening, and the read below is capped as well, so a file that
    // grows in between still cannot be loaded whole.
    if (file.size() > largest || !file.open(QIODevice::ReadOnly))
        return false;
    // Broken JSON or a missing key needs no branch of its own: it ends as a value that is not a
    // string, which the return below rejects.
    const QJsonValue path = QJsonDocument::fromJson(file.read(largest)).object().value(QLatin1StringView("path"));
    const QFileInfo host(path.toString());
    return path.isString() && host.isAbsolute() && host.isFile() && host.isExecutable();
}

QList<BrowserConnection> BrowserDiscoveryService::discover(BrowserKind selected) const
{
    const QList<BrowserKind> kinds = allCases<BrowserKind>();
    QList<QString> executables;
    QStringList installed;
    for (const BrowserKind kind : kinds) {
        // Appended even when empty, to keep the index in step with kinds; only found programs go
        // to the version probe.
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
        // True means that the manifest and its host program are on disk, not that a host is
        // running.
        connection.nativeHostConnected = nativeHostManifestExists(kinds[i]);
        if (connection.isInstalled)
            connection.version = versions.value(executables[i]);
        connections.append(connection);
    }
    return connections;
}

} // namespace Quorvel
