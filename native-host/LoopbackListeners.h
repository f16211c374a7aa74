#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace Quorvel {

// Who listens where a connection to 127.0.0.1:port lands, from the kernel's tables of TCP sockets
// (/proc/net/tcp and /proc/net/tcp6). The host asks this before it sends its hello: once the
// application has gone, any local account may listen on the port its configuration file still
// names, and must not get the token, the tabs the extension reports, or a channel to the browser.
//
// Every listener that could take such a connection counts: one on 127.0.0.1, one on 0.0.0.0, and
// one on :: or an IPv4-mapped address (a dual-stack socket takes IPv4 connections too; whether it is
// IPv6-only does not show in the table, so it counts as if it were not). All of them must be ours.
class LoopbackListeners {
public:
    enum class Owner {
        ours, // at least one listener, and every one belongs to our user
        nobody, // no listener could take the connection
        someoneElse, // at least one belongs to another user
        unknown, // the IPv4 table could not be read
    };

    LoopbackListeners(std::uint16_t port, uid_t user);

    // One line of either table. The heading, sockets on other ports, addresses or states, and lines
    // that are no socket row change nothing.
    void addLine(std::string_view line);
    Owner owner() const;

    // Reads <procRoot>/net/tcp and, where the system has IPv6, <procRoot>/net/tcp6.
    static Owner find(const std::string &procRoot, std::uint16_t port, uid_t user);

private:
    std::uint16_t m_port;
    uid_t m_user;
    bool m_ours = false;
    bool m_foreign = false;
};

} // namespace Quorvel
