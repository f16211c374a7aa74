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

const QString serviceName = QStringLiteral("org.freedesktop.FileManager1");

// Asks the bus itself and hands its answer on, or an error's empty answer.
void askBus(const QDBusConnection &bus, const QString &method, const QVariantList &arguments, QObject *context,
    std::function<void(const QDBusMessage &reply)> then)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"), method);
    call.setArguments(arguments);
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, then = std::move(then)] {
        watcher->deleteLater();
        then(watcher->isError() ? QDBusMessage() : watcher->reply());
    });
}

} // namespace

void checkAvailable(QObject *context, std::function<void(bool available)> answer, const QDBusConnection &bus)
{
    askBus(bus, QStringLiteral("NameHasOwner"), { serviceName }, context,
        [bus, context, answer = std::move(answer)](const QDBusMessage &owned) {
            if (owned.arguments().value(0).toBool()) {
                answer(true);
                return;
            }
            askBus(bus, QStringLiteral("ListActivatableNames"), {}, context, [answer](const QDBusMessage &names) {
                answer(names.arguments().value(0).toStringList().contains(serviceName));
            });
        });
}

void showItem(const QString &path, QObject *context, std::function<void()> fallback, const QDBusConnection &bus)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("ShowItems"));
    // No start-up notification id: the file manager is not started by a launcher of ours.
    call << QStringList { QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) } << QString();
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, showTimeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, fallback = std::move(fallback)] {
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
