/*
 * Hands one fixed link to the application's program or, failing that, to xdg-open.
 */
#include "WidgetDeepLink.h"

#include "platform/ProcessLauncher.h"

#include <QFileInfo>

namespace Quorvel::WidgetDeepLink {

QString url()
{
    return QStringLiteral("quorvel://continue");
}

bool open(ProcessLauncher &launcher, const QString &programFolder)
{
    const QFileInfo application(programFolder + QStringLiteral("/Quorvel"));
    // A folder can carry the execute bit too, so isFile is tested as well.
    if (application.isFile() && application.isExecutable())
        return launcher.startDetached(application.absoluteFilePath(), { url() });
    return launcher.startDetached(QStringLiteral("xdg-open"), { url() });
}

} // namespace Quorvel::WidgetDeepLink
