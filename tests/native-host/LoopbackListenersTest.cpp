/*
 * Checks how the owner of a port's listeners is worked out from socket table text in the format of
 * Linux's /proc/net/tcp and tcp6. Hand-built rows go line by line through addLine() and are judged
 * by owner(). The static find() is then run on the real /proc with sockets opened here, and on a
 * made-up root holding the same kind of rows. The constants and row() are shared by the tests that
 * write their own tables.
 */
#include "LoopbackListeners.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTcpServer>

#include <bit>
#include <string>
#include <unistd.h>

using namespace Quorvel;
using Owner = LoopbackListeners::Owner;

namespace {

constexpr std::uint16_t port = 8080; // 1F90
constexpr uid_t us = 1000;

const std::string heading4
    = "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode";
const std::string heading6 = "  sl  local_address                         remote_address                        st "
                             "tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode";

// A row as the kernel prints it; addresses in the byte order of a little-endian machine.
std::string row(
    const std::string &local, const std::string &state, uid_t uid, const std::string &remote = "00000000:0000")
{
    // The uid is the eighth field here but the tenth word of the heading, because a row joins the
    // two queues, and the timer and its time, with colons.
    return "   3: " + local + " " + remote + " " + state + " 00000000:00000000 00:00000000 00000000  "
        + std::to_string(uid) + "        0 412345 1 0000000000000000 100 0 0 10 0";
}

// Each 32-bit word is printed as a number, so the bytes 7F 00 00 01 come out as 0100007F; the port
// is printed in its usual order.
const std::string loopback = "0100007F:1F90";
const std::string anyV4 = "00000000:1F90";
const std::string anyV6 = "00000000000000000000000000000000:1F90";
// The word reversal applies to each of the four words by itself: bytes 00 00 FF FF print as
// FFFF0000, and ::1 below ends in 01000000.
const std::string mappedLoopback = "0000000000000000FFFF00000100007F:1F90";
const std::string loopbackV6 = "00000000000000000000000001000000:1F90";

} // namespace

TEST(LoopbackListeners, JudgesTheListenersAConnectionTo127001CouldReach)
{
    if constexpr (std::endian::native != std::endian::little)
        GTEST_SKIP() << "the rows below are written as a little-endian kernel prints them";
    struct Case {
        const char *name;
        std::vector<std::string> lines;
        Owner owner;
    };
    // States are hexadecimal: 0A is listening, 01 established, 06 time-wait. Where several rows
    // match, one foreign listener outweighs ours, and nobody is expected only when no row could
    // take the connection.
    const Case cases[] = {
        { "empty tables", { heading4, heading6 }, Owner::nobody },
        { "ours on 127.0.0.1", { heading4, row(loopback, "0A", us) }, Owner::ours },
        { "another user's on 127.0.0.1", { heading4, row(loopback, "0A", 1001) }, Owner::someoneElse },
        { "root's on 127.0.0.1", { row(loopback, "0A", 0) }, Owner::someoneElse },
        { "another user's on 0.0.0.0 beside ours", { row(loopback, "0A", us), row(anyV4, "0A", 1001) },
            Owner::someoneElse },
        { "another user's dual-stack socket on ::", { row(loopback, "0A", us), heading6, row(anyV6, "0A", 1001) },
            Owner::someoneElse },
        { "another user's on ::ffff:127.0.0.1", { row(mappedLoopback, "0A", 1001) }, Owner::someoneElse },
        { "ours on 0.0.0.0", { row(anyV4, "0A", us) }, Owner::ours },
        // Rows that cannot take the connection.
        { "another user's on ::1", { row(loopback, "0A", us), row(loopbackV6, "0A", 1001) }, Owner::ours },
        { "another user's on 127.0.0.2", { row("0200007F:1F90", "0A", 1001) }, Owner::nobody },
        { "another user's on another port", { row("0100007F:1F91", "0A", 1001) }, Owner::nobody },
        { "an established connection from the port", { row(loopback, "01", 1001, "0100007F:D431") }, Owner::nobody },
        { "a connection to the port", { row("0100007F:D431", "01", 1001, loopback) }, Owner::nobody },
        { "a closing socket on the port", { row(loopback, "06", 1001) }, Owner::nobody },
        { "lines that are no row", { "", "garbage", "   3: 0100007F 00000000:0000 0A", "   3: 0100007F:1F90" },
            Owner::nobody },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, since the lines added to one build up its answer.
        LoopbackListeners listeners(port, us);
        for (const std::string &line : c.lines)
            listeners.addLine(line);
        EXPECT_EQ(listeners.owner(), c.owner);
    }
}

// The kernel's own tables, with listeners this test opens: they are ours, and anybody else's.
TEST(LoopbackListeners, ReadsTheSystemsTables)
{
    struct Case {
        const char *name;
        QHostAddress address;
    };
    const Case cases[] = {
        { "127.0.0.1", QHostAddress::LocalHost },
        { "0.0.0.0", QHostAddress::AnyIPv4 },
        { "dual-stack ::", QHostAddress::Any },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTcpServer server;
        // Port 0 lets the system pick a free one. A failed listen is recorded, and the remaining
        // addresses are still tried.
        if (!server.listen(c.address, 0)) {
            ADD_FAILURE() << server.errorString().toStdString();
            continue;
        }
        EXPECT_EQ(LoopbackListeners::find("/proc", server.serverPort(), ::geteuid()), Owner::ours);
        // The same socket looked up for a different uid must count as foreign, so no second
        // account is needed.
        EXPECT_EQ(LoopbackListeners::find("/proc", server.serverPort(), ::geteuid() + 1), Owner::someoneElse);
        // Kept before closing, as serverPort() gives 0 once the server no longer listens.
        const quint16 closed = server.serverPort();
        server.close();
        EXPECT_EQ(LoopbackListeners::find("/proc", closed, ::geteuid()), Owner::nobody);
    }
}

TEST(LoopbackListeners, NeedsTheIPv4TableButNotTheIPv6One)
{
    if constexpr (std::endian::native != std::endian::little)
        GTEST_SKIP() << "the rows below are written as a little-endian kernel prints them";
    const QString root = QuorvelTest::homeDirectory() + "/proc";
    ASSERT_TRUE(QDir().mkpath(root + "/net"));
    // A failed assertion in here leaves only the lambda, not the test that called it.
    const auto write = [&](const char *name, const std::string &text) {
        QFile file(root + "/net/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.data(), qint64(text.size()));
    };
    // The folder exists but holds no tables yet: that must read as unknown, not as nobody
    // listening.
    EXPECT_EQ(LoopbackListeners::find(root.toStdString(), port, us), Owner::unknown);

    write("tcp", heading4 + "\n" + row(loopback, "0A", us) + "\n");
    EXPECT_EQ(LoopbackListeners::find(root.toStdString(), port, us), Owner::ours);

    // The tcp file from the previous step stays, so the foreign row here has to override our own
    // listener there.
    write("tcp6", heading6 + "\n" + row(anyV6, "0A", 1001) + "\n");
    EXPECT_EQ(LoopbackListeners::find(root.toStdString(), port, us), Owner::someoneElse);
}
