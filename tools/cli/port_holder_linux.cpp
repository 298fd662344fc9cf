/*
 * Explains why a UDP port is unavailable by trying to bind it and then searching /proc for its
 * owners. Any bind error other than EADDRINUSE is returned as the system's reason, without a
 * search. Otherwise the inodes of the sockets bound to the port are taken from the IPv4 and IPv6
 * tables and compared with the open descriptors of each process. Processes whose descriptors
 * cannot be read are passed over, so the list of holders can be empty or partial.
 */
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "tools/cli/port_holder.h"

namespace {

constexpr int kLocalAddressField = 1;  // "0100007F:D8FD": address and port in hex
// Counted from 0 over the words of a data line, where the two queue sizes joined by a colon make
// one word, as do the timer's two values.
constexpr int kInodeField = 9;
constexpr size_t kMaxProcesses = 100000;  // a bound on the walk, far above any real system

std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The text must be a number from end to end: an empty text, "12a" and a value too large for 64
// bits all fail. A failed call may still have changed value, as "12a" leaves 12 there.
bool ParseNumber(std::string_view text, int base, uint64_t& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, base);
    return !text.empty() && error == std::errc() && stop == end;
}

// Reads the hex digits after the last colon as they stand, with no byte swap: "0100007F:D8FD"
// gives 0xD8FD, port 55549.
bool PortOfLocalAddress(std::string_view field, uint16_t& port) {
    const size_t colon = field.rfind(':');
    uint64_t value = 0;
    if (colon == std::string_view::npos || !ParseNumber(field.substr(colon + 1), 16, value) ||
        value > 0xFFFF) {
        return false;
    }
    port = static_cast<uint16_t>(value);
    return true;
}

std::string TrimmedLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

}  // namespace

std::vector<uint64_t> UdpSocketInodes(std::string_view table, uint16_t port) {
    std::vector<uint64_t> inodes;
    std::istringstream lines{std::string(table)};
    std::string line;
    std::getline(lines, line);  // the column titles
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<std::string> words;
        // Keeps words up to and including the inode; a line with fewer is skipped below.
        for (std::string word; fields >> word && words.size() <= kInodeField;) {
            words.push_back(word);
        }
        uint16_t bound = 0;
        uint64_t inode = 0;
        // Inode 0 is left out because it identifies no socket that a process has open.
        if (words.size() > kInodeField && PortOfLocalAddress(words[kLocalAddressField], bound) &&
            bound == port && ParseNumber(words[kInodeField], 10, inode) && inode != 0) {
            inodes.push_back(inode);
        }
    }
    return inodes;
}

namespace {

// The errno of a bind on every address, 0 when the port can be bound.
int BindError(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return errno;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    // errno is taken before close, which could overwrite it.
    const int error =
        bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? 0 : errno;
    close(fd);
    return error;
}

// "NAME (pid N)" of each process holding the port; empty when none is seen.
std::string UdpPortHolders(uint16_t port) {
    std::vector<std::string> links;
    for (const char* table : {"/proc/net/udp", "/proc/net/udp6"}) {
        for (const uint64_t inode : UdpSocketInodes(ReadWhole(table), port)) {
            // The same text that the link of a socket's descriptor under /proc/PID/fd reads as, so
            // comparing strings is enough.
            links.push_back("socket:[" + std::to_string(inode) + "]");
        }
    }
    if (links.empty()) {
        return {};
    }
    std::string holders;
    std::error_code error;
    size_t walked = 0;
    for (const auto& process : std::filesystem::directory_iterator("/proc", error)) {
        const std::string pid = process.path().filename().string();
        uint64_t number = 0;
        if (++walked > kMaxProcesses) {
            break;
        }
        // Process directories have purely numeric names; the other entries of /proc are skipped.
        if (!ParseNumber(pid, 10, number)) {
            continue;
        }
        std::error_code fdError;
        // With an error code, a directory that may not be opened gives an empty loop instead of an
        // exception.
        for (const auto& fd : std::filesystem::directory_iterator(process.path() / "fd", fdError)) {
            std::error_code linkError;
            const std::string target = std::filesystem::read_symlink(fd.path(), linkError).string();
            if (!linkError && std::find(links.begin(), links.end(), target) != links.end()) {
                holders += (holders.empty() ? "" : ", ") +
                           TrimmedLine(ReadWhole(process.path() / "comm")) + " (pid " + pid + ")";
                // One match is enough; going on could list a process once for each matching
                // descriptor.
                break;
            }
        }
    }
    return holders;
}

}  // namespace

UdpPortHold WhyUdpPortIsUnavailable(uint16_t port) {
    UdpPortHold hold;
    const int error = BindError(port);
    if (error != 0 && error != EADDRINUSE) {
        hold.inUse = false;
        hold.reason = std::strerror(error);
        return hold;
    }
    hold.holders = UdpPortHolders(port);  // a holder that has just let go shows as none
    return hold;
}
