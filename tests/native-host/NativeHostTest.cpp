#include "connectors/NativeFrame.h"
#include "connectors/NativeMessagingBridge.h"
#include "platform/XdgPaths.h"

#include "JoinedParts.h"
#include "NativeTestPeer.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTcpServer>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

const QString extensionOrigin = QStringLiteral("chrome-extension://imhmigbbfnibdobedaklnnjhlfcpjhmn/");

// Every program of the build lands in one folder, so the host lies beside this test program.
QString hostProgram()
{
    return QCoreApplication::applicationDirPath() + "/QuorvelNativeHost";
}

QString configurationPath()
{
    return XdgPaths::applicationDataDirectory() + "/native-bridge.json";
}

// Owner-only whatever the umask, as the application writes it: the host refuses anything else.
void writeConfiguration(const QByteArray &bytes, const QString &path = configurationPath())
{
    QDir().mkpath(XdgPaths::applicationDataDirectory());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
}

// The browser's side of the host: it starts the program with the extension's origin and talks to it
// over the two pipes.
class Browser {
public:
    // childSetUp runs in the host's process just before the program starts.
    explicit Browser(const std::function<void()> &childSetUp = {})
        : m_frames(&m_process)
    {
        if (childSetUp)
            m_process.setChildProcessModifier(childSetUp);
        m_process.setProgram(hostProgram());
        m_process.setArguments({ extensionOrigin });
        m_process.start();
        EXPECT_TRUE(m_process.waitForStarted()) << m_process.errorString().toStdString();
    }
    ~Browser()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    void write(const QByteArray &bytes)
    {
        m_process.write(bytes);
        waitUntil([&] { return m_process.bytesToWrite() == 0; });
    }
    void send(const QJsonObject &object) { write(framed(json(object))); }
    void closeInput() { m_process.closeWriteChannel(); }

    std::optional<QJsonObject> nextMessage(int milliseconds = 10000) { return m_frames.nextObject(milliseconds); }
    std::optional<QByteArray> nextPayload(int milliseconds = 10000) { return m_frames.next(milliseconds); }

    // Waits for the host to end; its exit status, or -1 when it is still running or crashed.
    int exitStatus(int milliseconds = 15000)
    {
        if (!waitUntil([&] { return m_process.state() == QProcess::NotRunning; }, milliseconds))
            return -1;
        m_frames.pull();
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    const QByteArray &output()
    {
        m_frames.pull();
        return m_frames.raw();
    }
    QByteArray errors() { return m_process.readAllStandardError(); }

private:
    QProcess m_process;
    FrameCollector m_frames;
};

// A listener of another account, in a child process that has given up root. It takes one
// connection and reports how many bytes came through it.
class ForeignListener {
public:
    enum class Address { loopback, anyIPv4, anyDualStack };

    ForeignListener(uid_t uid, gid_t gid, Address address)
    {
        int report[2];
        if (::pipe2(report, O_CLOEXEC) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(report[0]);
            listenAs(uid, gid, address, report[1]); // never returns
        }
        ::close(report[1]);
        m_report = report[0];
        if (m_pid > 0 && ::read(m_report, &m_port, sizeof m_port) != sizeof m_port)
            m_port = 0;
    }
    ~ForeignListener()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_report >= 0)
            ::close(m_report);
    }

    quint16 port() const { return m_port; }

    // The bytes received over the connection once it has ended; -1 when it did not end in time.
    long long bytesReceived(int milliseconds = 10000)
    {
        pollfd ready { m_report, POLLIN, 0 };
        long long total = -1;
        if (::poll(&ready, 1, milliseconds) == 1 && ::read(m_report, &total, sizeof total) != sizeof total)
            total = -1;
        return total;
    }

private:
    // Only system calls from here on: the child of a threaded process may not take locks.
    [[noreturn]] static void listenAs(uid_t uid, gid_t gid, Address address, int report)
    {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(3);
        int listener;
        if (address == Address::anyDualStack) {
            listener = ::socket(AF_INET6, SOCK_STREAM, 0);
            const int no = 0;
            ::setsockopt(listener, IPPROTO_IPV6, IPV6_V6ONLY, &no, sizeof no);
            sockaddr_in6 any {};
            any.sin6_family = AF_INET6;
            any.sin6_addr = in6addr_any;
            if (::bind(listener, reinterpret_cast<sockaddr *>(&any), sizeof any) != 0)
                ::_exit(4);
        } else {
            listener = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in local {};
            local.sin_family = AF_INET;
            local.sin_addr.s_addr = htonl(address == Address::loopback ? INADDR_LOOPBACK : INADDR_ANY);
            if (::bind(listener, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0)
                ::_exit(4);
        }
        sockaddr_storage bound {};
        socklen_t length = sizeof bound;
        if (::listen(listener, 4) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr *>(&bound), &length) != 0)
            ::_exit(5);
        const quint16 port
            = ntohs(address == Address::anyDualStack ? reinterpret_cast<sockaddr_in6 *>(&bound)->sin6_port
                                                     : reinterpret_cast<sockaddr_in *>(&bound)->sin_port);
        if (::write(report, &port, sizeof port) != sizeof port)
            ::_exit(6);
        const int connection = ::accept(listener, nullptr, nullptr);
        long long total = 0;
        char buffer[4096];
        ssize_t got;
        while ((got = ::read(connection, buffer, sizeof buffer)) > 0)
            total += got;
        ::write(report, &total, sizeof total);
        ::_exit(0);
    }

    pid_t m_pid = -1;
    int m_report = -1;
    quint16 m_port = 0;
};

// Every byte the host wrote to standard output must belong to a complete frame.
bool onlyWholeFrames(const QByteArray &bytes)
{
    NativeFrame::Reader reader;
    reader.append(bytes.constData(), std::size_t(bytes.size()));
    NativeFrame::Reader::Frame frame;
    while (reader.next(frame) == NativeFrame::Reader::Status::frame) { }
    return reader.buffered() == 0;
}

} // namespace

TEST(NativeHost, CarriesTheHandshakeAndRequestsBetweenBridgeAndExtension)
{
    NativeMessagingBridge bridge;
    bridge.start();
    Browser browser;
    ASSERT_TRUE(waitUntil([&] { return bridge.isHostConnected(); })) << browser.errors().toStdString();
    EXPECT_EQ(bridge.hostVersion(), "0.3.0");

    // The first thing the extension hears is the handshake; the host's own hello never reaches it.
    const auto hello = browser.nextMessage();
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->value("method").toString(), "connector.hello");
    // The reply crosses the pipe in three pieces, the header itself split.
    const QByteArray reply = framed(json({ { "id", hello->value("id") },
        { "result",
            QJsonObject { { "protocolVersion", 2 }, { "extensionVersion", "0.3.0" }, { "browser", "Chromium" },
                { "browserKind", "chromium" } } } }));
    browser.write(reply.left(2));
    browser.write(reply.mid(2, 20));
    browser.write(reply.mid(22));
    ASSERT_TRUE(waitUntil([&] { return bridge.isExtensionConnected(); }));
    EXPECT_EQ(bridge.browserKind(), BrowserKind::chromium);

    // Two requests out; two replies back in one write, plus one for nobody.
    const auto snapshot = call(bridge, "browser.snapshot");
    const auto close = call(bridge, "browser.closeTab", QJsonObject { { "nativeID", "42" } });
    const auto first = browser.nextMessage();
    const auto second = browser.nextMessage();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->value("method").toString(), "browser.snapshot");
    EXPECT_EQ(second->value("params").toObject(), (QJsonObject { { "nativeID", "42" } }));
    const QJsonObject tabs { { "tabs",
        QJsonArray { QJsonObject { { "url", "https://example.org/" }, { "nativeID", "42" } } } } };
    browser.write(framed(json({ { "id", "NOBODY" }, { "result", QJsonObject {} } }))
        + framed(json({ { "id", second->value("id") }, { "result", QJsonObject {} } }))
        + framed(json({ { "id", first->value("id") }, { "result", tabs } })));
    ASSERT_TRUE(settled(snapshot) && settled(close));
    EXPECT_EQ(snapshot->result, tabs);
    EXPECT_EQ(close->result, QJsonObject {});

    // A large reply, as a big snapshot would be.
    const auto big = call(bridge, "browser.snapshot");
    const auto bigRequest = browser.nextMessage();
    ASSERT_TRUE(bigRequest);
    const QJsonObject bigResult { { "blob", QString(3 * 1024 * 1024, 'z') } };
    browser.send({ { "id", bigRequest->value("id") }, { "result", bigResult } });
    ASSERT_TRUE(settled(big));
    EXPECT_EQ(big->result, bigResult);

    browser.closeInput();
    EXPECT_EQ(browser.exitStatus(), 0);
    EXPECT_TRUE(onlyWholeFrames(browser.output()));
    EXPECT_TRUE(waitUntil([&] { return !bridge.isHostConnected(); }));
}

TEST(NativeHost, ExitStatuses)
{
    struct Case {
        const char *name;
        std::function<void()> setUp; // before the host starts
        std::function<void(Browser &)> act; // while it runs
        int status;
    };
    std::unique_ptr<NativeMessagingBridge> bridge;
    const auto startBridge = [&] {
        bridge = std::make_unique<NativeMessagingBridge>();
        bridge->start();
    };
    const auto afterHello = [&](Browser &browser) {
        ASSERT_TRUE(waitUntil([&] { return bridge->isHostConnected(); }));
        ASSERT_TRUE(browser.nextMessage()); // the handshake request
    };
    const auto freePort = [] {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort(); // closed again when probe goes
    };
    const Case cases[] = {
        { "no configuration file", [] {}, [](Browser &) {}, 1 },
        { "not JSON", [] { writeConfiguration("port=1"); }, [](Browser &) {}, 1 },
        { "port above 65535", [] { writeConfiguration(R"({"port":70000,"token":"T"})"); }, [](Browser &) {}, 1 },
        { "port with a fraction", [] { writeConfiguration(R"({"port":80.5,"token":"T"})"); }, [](Browser &) {}, 1 },
        { "empty token", [] { writeConfiguration(R"({"port":4000,"token":""})"); }, [](Browser &) {}, 1 },
        { "nobody listens", [&] { writeConfiguration(QString(R"({"port":%1,"token":"T"})").arg(freePort()).toUtf8()); },
            [](Browser &) {}, 1 },
        { "end of standard input", startBridge,
            [&](Browser &browser) {
                afterHello(browser);
                browser.closeInput();
            },
            0 },
        { "end of standard input inside a frame", startBridge,
            [&](Browser &browser) {
                afterHello(browser);
                browser.write(framed("{\"id\":\"x\"}").left(7));
                browser.closeInput();
            },
            0 },
        { "empty frame from the browser", startBridge,
            [&](Browser &browser) {
                afterHello(browser);
                browser.write(QByteArray(4, '\0'));
            },
            0 },
        { "oversize frame from the browser", startBridge,
            [&](Browser &browser) {
                afterHello(browser);
                char header[4];
                NativeFrame::writeLength(header, NativeFrame::maximumPayloadLength + 1);
                browser.write(QByteArray(header, 4));
            },
            0 },
        { "the application goes away", startBridge,
            [&](Browser &browser) {
                afterHello(browser);
                bridge.reset();
            },
            0 },
        { "a token the application no longer uses",
            [&] {
                startBridge();
                QByteArray bytes = readFile(configurationPath());
                bytes.replace("\"token\":\"", "\"token\":\"0");
                writeConfiguration(bytes);
            },
            [](Browser &) {}, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(configurationPath());
        c.setUp();
        Browser browser;
        c.act(browser);
        EXPECT_EQ(browser.exitStatus(), c.status) << browser.errors().toStdString();
        EXPECT_TRUE(onlyWholeFrames(browser.output()));
        bridge.reset();
    }
}

// The application's side played by the test, to see the bytes the host puts on the socket.
TEST(NativeHost, RelaysFramesByteForByte)
{
    QTcpServer application;
    ASSERT_TRUE(application.listen(QHostAddress::LocalHost, 0));
    writeConfiguration(QString(R"({"appVersion":"x","pid":1,"port":%1,"protocolVersion":2,"token":"S\"E\\C"})")
                           .arg(application.serverPort())
                           .toUtf8());
    Browser browser;
    ASSERT_TRUE(waitUntil([&] { return application.hasPendingConnections(); }));
    std::unique_ptr<QTcpSocket> socket(application.nextPendingConnection());
    FrameCollector fromHost(socket.get());

    // The hello comes first, with the token exactly as the file has it.
    const auto hello = fromHost.nextObject();
    ASSERT_TRUE(hello);
    EXPECT_EQ(
        *hello, (QJsonObject { { "bridgeAuth", "S\"E\\C" }, { "protocolVersion", 2 }, { "hostVersion", "0.3.0" } }));

    // Application to browser: merged frames, an empty one among them, then one split in two.
    const QByteArray a = framed(R"({"id":"1","method":"browser.snapshot"})");
    const QByteArray empty = framed(QByteArray());
    const QByteArray b = framed(R"({"id":"2","method":"browser.closeTab","params":{"nativeID":"é"}})");
    socket->write(a + empty + b.left(5));
    socket->flush();
    ASSERT_TRUE(waitUntil([&] { return browser.output().size() == a.size() + empty.size(); }));
    socket->write(b.mid(5));
    socket->flush();
    ASSERT_TRUE(waitUntil([&] { return browser.output() == a + empty + b; }));

    // Browser to application: one frame over several pipe writes, then two in one write.
    const QByteArray c = framed(R"({"id":"1","result":{"tabs":[]}})");
    const QByteArray d = framed(R"({"id":"2","error":{"message":"нет"}})");
    browser.write(c.left(3));
    browser.write(c.mid(3, 10));
    browser.write(c.mid(13) + d + d);
    const QByteArray helloFrame = framed(json(*hello));
    ASSERT_TRUE(waitUntil([&] {
        fromHost.pull();
        return fromHost.raw().size() >= helloFrame.size() + c.size() + 2 * d.size();
    }));
    EXPECT_EQ(fromHost.raw().mid(helloFrame.size()), c + d + d);

    // A frame far larger than a pipe or one read holds, with a small one behind it in the same
    // write, each way. Towards the browser, a frame the browser takes whole still leaves as it is;
    // one byte more and it leaves as parts (twice: each frame's parts have an id of their own).
    // Megabytes through two pipes and a socket take a while on a loaded machine under the sanitizers.
    constexpr int largeFrameWait = 60000;
    const QByteArray whole = framed(QByteArray(qsizetype(NativeFrame::browserMessageLimit), 'w'));
    const QByteArray large = framed(QByteArray(3 * 1024 * 1024 + 7, 'x'));
    const QByteArray relayed = a + empty + b;
    const QByteArray relayedThenWhole = relayed + whole;
    socket->write(whole + large + a + large);
    socket->flush();
    QString problem;
    std::optional<JoinedParts> first;
    std::optional<JoinedParts> second;
    ASSERT_TRUE(waitUntil(
        [&] {
            const QByteArray &output = browser.output();
            if (!output.startsWith(relayedThenWhole))
                return false;
            first = joinParts(output.mid(relayedThenWhole.size()), problem);
            if (!first || !first->rest.startsWith(a))
                return false;
            second = joinParts(first->rest.mid(a.size()), problem);
            return second && second->rest.isEmpty();
        },
        largeFrameWait))
        << problem.toStdString();
    EXPECT_TRUE(first->text == large.mid(4) && second->text == large.mid(4));
    EXPECT_EQ(first->count, 4);
    EXPECT_NE(first->id, second->id);
    const QByteArray toBrowser = browser.output();
    browser.write(large + c);
    ASSERT_TRUE(waitUntil(
        [&] {
            fromHost.pull();
            return fromHost.raw().size() >= helloFrame.size() + c.size() + 2 * d.size() + large.size() + c.size();
        },
        largeFrameWait));
    EXPECT_TRUE(fromHost.raw().mid(helloFrame.size() + c.size() + 2 * d.size()) == large + c);

    // A frame above the limit from the application ends the host as a failed connection.
    char header[4];
    NativeFrame::writeLength(header, NativeFrame::maximumPayloadLength + 1);
    socket->write(QByteArray(header, 4));
    socket->flush();
    EXPECT_EQ(browser.exitStatus(), 1);
    EXPECT_TRUE(browser.output() == toBrowser);
}

// Frames that arrived whole before one side ended still reach the other side, even when they are
// far more than a pipe holds at once.
TEST(NativeHost, DeliversWholeFramesWhenASideEnds)
{
    const QByteArray big
        = framed(json({ { "id", "big" }, { "result", QJsonObject { { "blob", QString(1 << 20, 'b') } } } }));
    const QByteArray last = framed(R"({"id":"last","result":{}})");
    for (const bool browserEnds : { true, false }) {
        SCOPED_TRACE(browserEnds ? "the browser closes its input" : "the application closes the socket");
        QTcpServer application;
        ASSERT_TRUE(application.listen(QHostAddress::LocalHost, 0));
        writeConfiguration(QString(R"({"port":%1,"token":"T"})").arg(application.serverPort()).toUtf8());
        Browser browser;
        ASSERT_TRUE(waitUntil([&] { return application.hasPendingConnections(); }));
        std::unique_ptr<QTcpSocket> socket(application.nextPendingConnection());
        FrameCollector fromHost(socket.get());
        const auto hello = fromHost.next();
        ASSERT_TRUE(hello);

        if (browserEnds) {
            browser.write(big + last + last.left(3)); // the half frame at the end goes nowhere
            browser.closeInput();
            EXPECT_EQ(browser.exitStatus(), 0);
            ASSERT_TRUE(waitUntil([&] {
                fromHost.pull();
                return fromHost.raw().size() >= framed(*hello).size() + big.size() + last.size();
            }));
            settle();
            fromHost.pull();
            EXPECT_TRUE(fromHost.raw().mid(framed(*hello).size()) == big + last);
        } else {
            socket->write(big + last + last.left(3));
            socket->flush();
            socket->disconnectFromHost();
            EXPECT_EQ(browser.exitStatus(), 0);
            // Above the browser's limit, the big one goes as all of its parts.
            QString problem;
            const auto parts = joinParts(browser.output(), problem);
            ASSERT_TRUE(parts) << problem.toStdString();
            EXPECT_TRUE(parts->text == big.mid(4));
            EXPECT_TRUE(parts->rest == last);
        }
    }
}

// A browser may start the host with a standard descriptor closed. The socket must never take that
// number: log lines, or frames meant for the browser, would land in the application's stream.
TEST(NativeHost, OnlyFramesReachTheSocketWhateverDescriptorIsMissing)
{
    for (const int closed : { STDERR_FILENO, STDOUT_FILENO, STDIN_FILENO }) {
        SCOPED_TRACE(closed);
        QTcpServer application;
        ASSERT_TRUE(application.listen(QHostAddress::LocalHost, 0));
        writeConfiguration(QString(R"({"port":%1,"token":"T"})").arg(application.serverPort()).toUtf8());
        Browser browser([closed] { ::close(closed); });
        if (closed != STDERR_FILENO) {
            // Without the browser's pipes there is nobody to relay for.
            EXPECT_EQ(browser.exitStatus(), 1);
            EXPECT_FALSE(application.hasPendingConnections());
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return application.hasPendingConnections(); }));
        std::unique_ptr<QTcpSocket> socket(application.nextPendingConnection());
        FrameCollector fromHost(socket.get());
        const auto hello = fromHost.next();
        ASSERT_TRUE(hello);

        // An oversize frame from the browser makes the host log a line and end.
        char header[4];
        NativeFrame::writeLength(header, NativeFrame::maximumPayloadLength + 1);
        browser.write(QByteArray(header, 4));
        EXPECT_EQ(browser.exitStatus(), 0);
        waitUntil([&] { return socket->state() == QAbstractSocket::UnconnectedState; });
        fromHost.pull();
        EXPECT_TRUE(fromHost.raw() == framed(*hello)) << fromHost.raw().mid(framed(*hello).size()).toStdString();
    }
}

TEST(NativeHost, GivesUpWhenTheConnectionNeverBecomesReady)
{
    // A listener that never accepts and whose queue is full: the kernel leaves new connections
    // unanswered, as a hung application would.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(filler, reinterpret_cast<sockaddr *>(&address), sizeof address);
        fillers.push_back(filler);
    }
    writeConfiguration(QString(R"({"port":%1,"token":"T"})").arg(ntohs(address.sin_port)).toUtf8());

    Browser browser;
    EXPECT_EQ(browser.exitStatus(30000), 1) << browser.errors().toStdString();
    EXPECT_TRUE(browser.output().isEmpty());
    for (int filler : fillers)
        ::close(filler);
    ::close(listener);
}

// A configuration file that another account wrote, or could have written or swapped in, would send
// the host and the browser behind it wherever that account likes. Each is made from the live
// bridge's own file, so only the refusal keeps the host from connecting.
TEST(NativeHost, RefusesAConfigurationFileOthersCouldHaveWritten)
{
    struct Case {
        const char *name;
        std::function<void(const QByteArray &)> make;
        const char *reason;
    };
    const QString path = configurationPath();
    const auto withMode = [path](mode_t mode) {
        return [path, mode](const QByteArray &bytes) {
            writeConfiguration(bytes);
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        };
    };
    const Case cases[] = {
        { "writable by others", withMode(0666), "may be written by other users" },
        { "writable by the group", withMode(0620), "may be written by other users" },
        { "a link to a private file",
            [path](const QByteArray &bytes) {
                writeConfiguration(bytes, path + ".real");
                ASSERT_TRUE(QFile::link(path + ".real", path));
            },
            "is a symbolic link" },
        // Without care the host would wait at open for a writer that never comes.
        { "a named pipe",
            [path](const QByteArray &) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
            "is not a regular file" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NativeMessagingBridge bridge;
        bridge.start();
        const QByteArray good = readFile(path);
        ASSERT_TRUE(QFile::remove(path));
        c.make(good);
        Browser browser;
        EXPECT_EQ(browser.exitStatus(), 1);
        EXPECT_TRUE(browser.output().isEmpty());
        const QByteArray errors = browser.errors();
        EXPECT_TRUE(errors.contains(c.reason)) << errors.toStdString();
        settle();
        EXPECT_FALSE(bridge.isHostConnected());
        QFile::remove(path);
        QFile::remove(path + ".real");
    }
}

TEST(NativeHost, RefusesAConfigurationFileOfAnotherAccount)
{
    const passwd *nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody)
        GTEST_SKIP() << "giving the file to another account needs root and the account \"nobody\"";
    NativeMessagingBridge bridge;
    bridge.start();
    ASSERT_EQ(::chown(QFile::encodeName(configurationPath()).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    Browser browser;
    EXPECT_EQ(browser.exitStatus(), 1);
    EXPECT_TRUE(browser.output().isEmpty());
    const QByteArray errors = browser.errors();
    EXPECT_TRUE(errors.contains("belongs to another user")) << errors.toStdString();
    settle();
    EXPECT_FALSE(bridge.isHostConnected());
}

// The application has gone and another account listens on the port its file still names: the host
// connects, sees whose listener it reached, and leaves without a byte.
TEST(NativeHost, SendsNothingToAListenerOfAnotherAccount)
{
    const passwd *nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody)
        GTEST_SKIP() << "listening as another account needs root and the account \"nobody\"";
    struct Case {
        const char *name;
        ForeignListener::Address address;
    };
    const Case cases[] = {
        { "on 127.0.0.1", ForeignListener::Address::loopback },
        { "on 0.0.0.0", ForeignListener::Address::anyIPv4 },
        { "on the dual-stack ::", ForeignListener::Address::anyDualStack },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ForeignListener squatter(nobody->pw_uid, nobody->pw_gid, c.address);
        ASSERT_NE(squatter.port(), 0);
        writeConfiguration(QString(R"({"port":%1,"token":"T"})").arg(squatter.port()).toUtf8());
        Browser browser;
        EXPECT_EQ(browser.exitStatus(), 1);
        EXPECT_EQ(squatter.bytesReceived(), 0);
        const QByteArray errors = browser.errors();
        EXPECT_TRUE(errors.contains("held by another user")) << errors.toStdString();
    }
}
