// QuorvelNativeHost: started by a browser for the connector extension's native messaging port. It
// finds the running application through the bridge configuration file, makes sure the listener it
// reached belongs to its own user, authenticates with its hello and then relays frames both ways.
// Standard output carries frames only; diagnostics go to standard error, which the browser keeps in
// its own log.

#include "LoopbackListeners.h"
#include "NativeHostRelay.h"

#include "connectors/NativeVersions.h"
#include "platform/ProgramOptions.h"
#include "platform/XdgPaths.h"

#include "QuorvelVersion.h"

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QScopeGuard>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct BridgeConfiguration {
    std::uint16_t port = 0;
    QString token;
};

// The file is a few hundred bytes; anything far larger is not ours.
constexpr qint64 maximumConfigurationSize = 64 * 1024;

void refuse(const QString &path, const char *reason)
{
    std::fprintf(stderr, "QuorvelNativeHost: %s %s\n", qPrintable(path), reason);
}

// The file tells where the application listens and what proves the host to it. Whoever else could
// have written it could send the host, and with it the browser, anywhere: only a regular file of our
// own user that nobody else may write is read. Opened without following a final link and judged by
// what was opened, so nothing can be swapped in between the check and the read.
std::optional<QByteArray> readConfigurationFile(const QString &path)
{
    // Non-blocking, so a pipe put in the file's place cannot hold the host at open.
    const int fd
        = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        if (error == ELOOP)
            refuse(path, "is a symbolic link; refusing to follow it");
        else
            std::fprintf(stderr, "QuorvelNativeHost: cannot read %s: %s\n", qPrintable(path), std::strerror(error));
        return std::nullopt;
    }
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    struct stat info { };
    if (::fstat(fd, &info) != 0) {
        std::fprintf(stderr, "QuorvelNativeHost: cannot examine %s: %s\n", qPrintable(path), std::strerror(errno));
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        refuse(path, "is not a regular file");
        return std::nullopt;
    }
    if (info.st_uid != ::geteuid()) {
        refuse(path, "belongs to another user");
        return std::nullopt;
    }
    if (info.st_mode & (S_IWGRP | S_IWOTH)) {
        refuse(path, "may be written by other users");
        return std::nullopt;
    }
    QByteArray bytes(maximumConfigurationSize + 1, Qt::Uninitialized);
    qsizetype size = 0;
    while (size < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + size, std::size_t(bytes.size() - size));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            std::fprintf(stderr, "QuorvelNativeHost: cannot read %s: %s\n", qPrintable(path), std::strerror(errno));
            return std::nullopt;
        }
        if (got == 0)
            break;
        size += got;
    }
    bytes.truncate(size);
    return bytes;
}

std::optional<BridgeConfiguration> loadConfiguration()
{
    const QString path = Quorvel::XdgPaths::applicationDataDirectory() + QStringLiteral("/native-bridge.json");
    const std::optional<QByteArray> bytes = readConfigurationFile(path);
    if (!bytes)
        return std::nullopt;
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (bytes->size() > maximumConfigurationSize || error.error != QJsonParseError::NoError || !document.isObject()) {
        std::fprintf(stderr, "QuorvelNativeHost: %s is not a bridge configuration\n", qPrintable(path));
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const QJsonValue port = object.value(QLatin1String("port"));
    const QJsonValue token = object.value(QLatin1String("token"));
    // Port 0 names no listener; a fraction or a number out of range is no port at all.
    const double number = port.toDouble(-1);
    if (!port.isDouble() || number < 1 || number > 65535 || number != double(qint64(number)) || !token.isString()
        || token.toString().isEmpty()) {
        std::fprintf(stderr, "QuorvelNativeHost: %s holds no usable port and token\n", qPrintable(path));
        return std::nullopt;
    }
    return BridgeConfiguration { std::uint16_t(number), token.toString() };
}

// The port the file names may by now be held by another account: the application's listener goes
// when it exits, and a crash leaves the file behind. The hello carries the token, and the browser
// behind the host trusts whoever it reaches, so the listener we reached must be our own user's.
bool listenerIsOurs(std::uint16_t port)
{
    using Owner = Quorvel::LoopbackListeners::Owner;
    switch (Quorvel::LoopbackListeners::find("/proc", port, ::geteuid())) {
    case Owner::ours:
        return true;
    case Owner::someoneElse:
        std::fprintf(stderr, "QuorvelNativeHost: port %u is held by another user, not by Quorvel; nothing sent\n",
            unsigned(port));
        return false;
    case Owner::nobody:
        std::fprintf(stderr, "QuorvelNativeHost: Quorvel no longer listens on port %u; nothing sent\n", unsigned(port));
        return false;
    case Owner::unknown:
        std::fprintf(stderr, "QuorvelNativeHost: cannot read the system's table of TCP sockets to check port %u\n",
            unsigned(port));
        return false;
    }
    return false;
}

// The browser hands over standard input and output, but may leave standard error closed. Each of
// the three must be taken before the socket is made: the socket would otherwise get the free number,
// and log lines (or frames meant for the browser) would land in the application's stream.
bool claimStandardDescriptors()
{
    for (const int fd : { STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO }) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        if (fd != STDERR_FILENO)
            return false; // no browser on the other end
        const int sink = ::open("/dev/null", O_WRONLY); // the lowest free number: standard error's
        if (sink != STDERR_FILENO) {
            if (sink >= 0)
                ::close(sink);
            return false;
        }
    }
    return true;
}

// A person who runs the host by hand may ask what it is. Browsers pass their own arguments (the
// extension's origin, a manifest path), which the host ignores, so nothing else is refused.
bool answeredByHand(int argc, char **argv)
{
    if (argc != 2)
        return false;
    const bool version = std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-v") == 0;
    const bool help = std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
    if (version) {
        std::printf("QuorvelNativeHost %s (Native Messaging: протокол %d, хост %s)\n", QUORVEL_VERSION,
            Quorvel::NativeVersions::protocolVersion, Quorvel::NativeVersions::hostVersion);
    } else if (help) {
        std::printf("Использование: QuorvelNativeHost\n\n"
                    "Нативный хост Quorvel: его запускает браузер для расширения Quorvel, по манифесту\n"
                    "com.quorvel.connector.json. Вручную его запускать не нужно.\n\n"
                    "  -h, --help     показать эту справку\n"
                    "  -v, --version  показать версию\n");
    }
    return version || help;
}

} // namespace

int main(int argc, char **argv)
{
    Quorvel::ProgramOptions::quietRoutineLogs();
    if (answeredByHand(argc, argv))
        return 0;
    if (!claimStandardDescriptors())
        return Quorvel::hostFailed;
    // A closed pipe or socket must end the relay through its normal path, not kill it.
    std::signal(SIGPIPE, SIG_IGN);

    const std::optional<BridgeConfiguration> configuration = loadConfiguration();
    if (!configuration)
        return Quorvel::hostFailed;

    // Checked once connected, so the listener judged is the one that took the connection.
    Quorvel::NativeHostRelay relay(STDIN_FILENO, STDOUT_FILENO);
    if (!relay.connect(configuration->port) || !listenerIsOurs(configuration->port))
        return Quorvel::hostFailed;

    QJsonObject hello;
    hello.insert(QLatin1String("bridgeAuth"), configuration->token);
    hello.insert(QLatin1String("protocolVersion"), Quorvel::NativeVersions::protocolVersion);
    hello.insert(QLatin1String("hostVersion"), QLatin1String(Quorvel::NativeVersions::hostVersion));
    const QByteArray payload = QJsonDocument(hello).toJson(QJsonDocument::Compact);
    return relay.run(std::string_view(payload.constData(), std::size_t(payload.size())));
}
