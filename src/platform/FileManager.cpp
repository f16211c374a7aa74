#include "FileManager.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QLoggingCategory>
#include <QUrl>

namespace Quorvel::FileManager {

namespace {

Q_LOGGING_CATEGORY(lcFileManager, "quorvel.filemanager")

// A file manager that has to be started first may take a while; past this the folder is opened
// the plain way.
constexpr int showTimeoutMs = 10000;

} // namespace

void showItem(const QString &path, QObject *context, std::function<void()> fallback, const QDBusConnection &bus)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("ShowItems"));
    // No start-up notification id: the file manager is not started by a launcher of ours.
    call << QStringList { QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) } << QString();
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, showTimeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
        [watcher, fallback = std::move(fallback)] {
            watcher->deleteLater();
            if (!watcher->isError())
                return;
            qCInfo(lcFileManager, "No file manager showed the item (%s); opening its folder instead",
                qPrintable(watcher->error().message()));
            if (fallback)
                fallback();
        });
}

} // namespace Quorvel::FileManager
