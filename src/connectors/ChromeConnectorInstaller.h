#pragma once

#include "connectors/ConnectorGuide.h"
#include "model/Enums.h"

#include <QString>
#include <QStringList>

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
// tells what the user does to load the connector extension. Starts no program: browsers ignore the
// extensions pages they are asked to open, and a folder handed to the desktop's opener may land
// in a web browser. Holds no state of its own.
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
        // Where the unpacked "ChromeExtension" and "FirefoxExtension" folders and the packed Firefox
        // add-on would lie.
        QString resourcesDirectory;
        // Where Firefox loads the add-ons installed with the system, each a folder or a packed file
        // named after the add-on's id.
        QStringList systemAddonFolders;
    };

    // The packed Firefox add-on in the resources.
    static constexpr char firefoxAddonFileName[] = "quorvel-connector.xpi";

    // The program's folder, its share/quorvel resources and the system's Firefox add-on folders.
    static Environment defaultEnvironment();

    ChromeConnectorInstaller();
    explicit ChromeConnectorInstaller(Environment environment);

    // Throws ConnectorInstallError. The host check comes first, for every browser, Safari included.
    void installNativeHost(BrowserKind kind) const;
    // What the user does next in the browser. Throws ConnectorInstallError: extensionMissing when
    // there is nothing to load (no extension folder, and for Firefox no system add-on either),
    // safariExtensionRequiresSignedBuild for Safari.
    ConnectorGuide extensionGuide(BrowserKind kind) const;
    // Whether Firefox finds the connector among the add-ons installed with the system.
    bool hasSystemAddon() const;

    // Where the manifest for a browser lies; empty for Safari, which has no such folder.
    static QString manifestFolder(BrowserKind kind);
    static QString manifestPath(BrowserKind kind);
    // The address of the browser's extensions page; empty for Safari.
    static QString extensionsPage(BrowserKind kind);

private:
    Environment m_environment;
};

} // namespace Quorvel
