// QuorvelNativeHost: started by a browser for the connector extension's native messaging port. It
// finds the running application through the bridge configuration file, authenticates with its hello
// and then relays frames both ways. Standard output carries frames only; diagnostics go to
// standard error, which the browser keeps in its own log.

#include "NativeHostRelay.h"

#include "platform/XdgPaths.h"

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace {

struct BridgeConfiguration {
    std::uint16_t port = 0;
    QString token;
};

// The file is a few hundred bytes; anything far larger is not ours.
constexpr qint64 maximumConfigurationSize = 64 * 1024;

std::optional<BridgeConfiguration> loadConfiguration()
{
    const QString path = Quorvel::XdgPaths::applicationDataDirectory() + QStringLiteral("/native-bridge.json");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(
            stderr, "QuorvelNativeHost: cannot read %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return std::nullopt;
    }
    const QByteArray bytes = file.read(maximumConfigurationSize + 1);
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (bytes.size() > maximumConfigurationSize || error.error != QJsonParseError::NoError || !document.isObject()) {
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

} // namespace

int main()
{
    if (!claimStandardDescriptors())
        return Quorvel::hostFailed;
    // A closed pipe or socket must end the relay through its normal path, not kill it.
    std::signal(SIGPIPE, SIG_IGN);

    const std::optional<BridgeConfiguration> configuration = loadConfiguration();
    if (!configuration)
        return Quorvel::hostFailed;

    QJsonObject hello;
    hello.insert(QLatin1String("bridgeAuth"), configuration->token);
    hello.insert(QLatin1String("protocolVersion"), 2);
    hello.insert(QLatin1String("hostVersion"), QStringLiteral("0.3.0"));
    const QByteArray payload = QJsonDocument(hello).toJson(QJsonDocument::Compact);

    Quorvel::NativeHostRelay relay(STDIN_FILENO, STDOUT_FILENO);
    return relay.run(configuration->port, std::string_view(payload.constData(), std::size_t(payload.size())));
}
