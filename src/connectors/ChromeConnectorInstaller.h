#pragma once

#include "model/Enums.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace Quorvel {

class ConnectorInstallError : public std::runtime_error {
public:
    enum class Kind {
        hostBinaryMissing,
        extensionMissing,
        safariExtensionRequiresSignedBuild,
        fileFailed, // a folder or the manifest could not be written; detail names the file and reason
    };

    explicit ConnectorInstallError(Kind kind, QString detail = {});

    Kind kind() const { return m_kind; }
    QString description() const;

private:
    Kind m_kind;
    QString m_detail;
};

// Writes the native messaging host manifest through which a browser starts QuorvelNativeHost, and
// helps the user load the unpacked connector extension. Holds no state of its own.
class ChromeConnectorInstaller {
public:
    // The add-on ID the Firefox build of the connector declares (browser_specific_settings.gecko.id);
    // Firefox starts the host only for the IDs the manifest lists.
    static constexpr char firefoxExtensionId[] = "connector@quorvel.app";
    static constexpr char chromiumExtensionOrigin[] = "chrome-extension://imhmigbbfnibdobedaklnnjhlfcpjhmn/";
    static constexpr char manifestFileName[] = "com.quorvel.connector.json";

    struct Environment {
        // Absolute path of QuorvelNativeHost; by default beside the running program.
        QString hostExecutable;
        // Where the unpacked "ChromeExtension" and "FirefoxExtension" folders would lie.
        QString resourcesDirectory;
        // Starts a program detached; false when it could not be started.
        std::function<bool(const QString &program, const QStringList &arguments)> startProgram;
        // Shows a folder to the user in the file manager.
        std::function<void(const QString &folder)> revealFolder;
    };

    // The program's folder, its share/quorvel resources, and programs found on PATH.
    static Environment defaultEnvironment();

    ChromeConnectorInstaller();
    explicit ChromeConnectorInstaller(Environment environment);

    // Throws ConnectorInstallError. The host check comes first, for every browser, Safari included.
    void installNativeHost(BrowserKind kind) const;
    // Throws ConnectorInstallError::extensionMissing unless the extension's folder is on disk.
    void revealExtension(BrowserKind kind) const;

    // Where the manifest for a browser lies; empty for Safari, which has no such folder.
    static QString manifestFolder(BrowserKind kind);
    static QString manifestPath(BrowserKind kind);
    // The address of the browser's extensions page; empty for Safari.
    static QString extensionsPage(BrowserKind kind);

private:
    Environment m_environment;
};

} // namespace Quorvel
