#include "LoopbackListeners.h"

#include <arpa/inet.h>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <netinet/in.h>

namespace Quorvel {

namespace {

constexpr unsigned listenState = 0x0A;

// The kernel prints an address as its 32-bit words, each read in the machine's own byte order, in
// upper-case hexadecimal; the same bytes printed here the same way compare as plain text on any
// machine.
std::string kernelText(const unsigned char *bytes, std::size_t size)
{
    std::string text;
    for (std::size_t at = 0; at + 4 <= size; at += 4) {
        std::uint32_t word;
        std::memcpy(&word, bytes + at, sizeof word);
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08X", word);
        text += hex;
    }
    return text;
}

// Local addresses whose listener takes a connection to 127.0.0.1.
const std::array<std::string, 5> &acceptingAddresses()
{
    static const std::array<std::string, 5> addresses = [] {
        const in_addr_t loopback = htonl(INADDR_LOOPBACK);
        const in_addr_t any = htonl(INADDR_ANY);
        unsigned char mapped[16] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0 };
        const unsigned char anyV6[16] = {};
        std::array<std::string, 5> texts;
        texts[0] = kernelText(reinterpret_cast<const unsigned char *>(&loopback), 4);
        texts[1] = kernelText(reinterpret_cast<const unsigned char *>(&any), 4);
        texts[2] = kernelText(anyV6, 16);
        std::memcpy(mapped + 12, &loopback, 4);
        texts[3] = kernelText(mapped, 16);
        std::memcpy(mapped + 12, &any, 4);
        texts[4] = kernelText(mapped, 16);
        return texts;
    }();
    return addresses;
}

// The next field separated by blanks; empty at the end of the line.
std::string_view nextField(std::string_view &line)
{
    std::size_t start = 0;
    while (start < line.size() && std::isspace(static_cast<unsigned char>(line[start])))
        ++start;
    std::size_t end = start;
    while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end])))
        ++end;
    const std::string_view field = line.substr(start, end - start);
    line.remove_prefix(end);
    return field;
}

template<typename Number> bool parseNumber(std::string_view text, int base, Number &value)
{
    if (text.empty())
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

LoopbackListeners::LoopbackListeners(std::uint16_t port, uid_t user)
    : m_port(port)
    , m_user(user)
{
}

void LoopbackListeners::addLine(std::string_view line)
{
    // "sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid ...", the local
    // address as ADDRESS:PORT in hexadecimal.
    std::string_view fields[8];
    for (std::string_view &field : fields) {
        field = nextField(line);
        if (field.empty())
            return;
    }
    if (fields[0].back() != ':')
        return; // the heading
    const std::size_t colon = fields[1].rfind(':');
    if (colon == std::string_view::npos)
        return;
    const std::string_view address = fields[1].substr(0, colon);
    std::uint16_t port = 0;
    unsigned state = 0;
    uid_t owner = 0;
    if (!parseNumber(fields[1].substr(colon + 1), 16, port) || !parseNumber(fields[3], 16, state)
        || !parseNumber(fields[7], 10, owner))
        return;
    if (port != m_port || state != listenState)
        return;
    for (const std::string &accepting : acceptingAddresses()) {
        if (address == accepting) {
            (owner == m_user ? m_ours : m_foreign) = true;
            return;
        }
    }
}

LoopbackListeners::Owner LoopbackListeners::owner() const
{
    if (m_foreign)
        return Owner::someoneElse;
    return m_ours ? Owner::ours : Owner::nobody;
}

LoopbackListeners::Owner LoopbackListeners::find(const std::string &procRoot, std::uint16_t port, uid_t user)
{
    LoopbackListeners listeners(port, user);
    std::ifstream ipv4(procRoot + "/net/tcp");
    if (!ipv4)
        return Owner::unknown;
    std::string line;
    while (std::getline(ipv4, line))
        listeners.addLine(line);
    if (ipv4.bad())
        return Owner::unknown;
    // A system without IPv6 has no such table, and then no dual-stack listener either.
    std::ifstream ipv6(procRoot + "/net/tcp6");
    while (ipv6 && std::getline(ipv6, line))
        listeners.addLine(line);
    if (ipv6.bad())
        return Owner::unknown;
    return listeners.owner();
}

} // namespace Quorvel
