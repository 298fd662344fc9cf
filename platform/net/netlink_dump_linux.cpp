/*
 * Runs one rtnetlink dump: opens a socket, sends the request, then reads part after part and
 * passes each matching message to the callback. The result is true only once the kernel's end
 * marker arrives. After false the callback may already have seen some messages, so what it
 * collected can be incomplete. Each dump has its own socket, closed on every way out.
 */
#include "platform/net/netlink_dump_linux.h"

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

// Sizes the request array in SendDumpRequest; DumpRouteNetlink refuses larger headers before they
// get there.
constexpr size_t kMaxFamilyHeader = 64;
constexpr int kMaxReads = 100000;  // a dump of this many parts is not a real system
constexpr size_t kReadSize = 64 * 1024;
constexpr size_t kMaxReadSize = 16 * 1024 * 1024;

class NetlinkSocket {
public:
    NetlinkSocket() : m_fd(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE)) {
        if (m_fd >= 0) {
            const timeval timeout{2, 0};  // the kernel answers at once; never hang on it
            ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        }
    }
    ~NetlinkSocket() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    // Copying is ruled out because two owners would close the same descriptor twice.
    NetlinkSocket(const NetlinkSocket&) = delete;
    NetlinkSocket& operator=(const NetlinkSocket&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

bool SendDumpRequest(int fd, uint16_t type, uint8_t family, size_t headerSize, uint32_t seq) {
    std::array<uint8_t, NLMSG_HDRLEN + kMaxFamilyHeader> request{};
    nlmsghdr header{};
    // NLMSG_LENGTH adds the 16-byte netlink header, so a family header of 16 bytes gives a message
    // of 32.
    header.nlmsg_len = static_cast<uint32_t>(NLMSG_LENGTH(headerSize));
    header.nlmsg_type = type;
    header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    header.nlmsg_seq = seq;
    std::memcpy(request.data(), &header, sizeof header);
    // The family is the first byte of the family header; the rest of that header stays zero.
    request[NLMSG_HDRLEN] = family;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    return ::sendto(fd, request.data(), header.nlmsg_len, 0,
                    reinterpret_cast<const sockaddr*>(&kernel),
                    sizeof kernel) == static_cast<ssize_t>(header.nlmsg_len);
}

// Makes room for the next part: a part longer than the buffer is read once more into a buffer of
// exactly its size, as the kernel reports it.
bool FitNextPart(int fd, std::vector<uint64_t>& buffer) {
    // MSG_PEEK leaves the part queued for the real read, and MSG_TRUNC makes recv return its full
    // length even when the buffer is shorter.
    const ssize_t waiting =
        ::recv(fd, buffer.data(), buffer.size() * sizeof(uint64_t), MSG_PEEK | MSG_TRUNC);
    // Also ends the dump when the receive timeout runs out, since recv then returns -1.
    if (waiting <= 0 || static_cast<size_t>(waiting) > kMaxReadSize) {
        return false;
    }
    // Rounds up to whole words: 65537 bytes need 8193 words, one more than the initial 8192. The
    // buffer grows but does not shrink during a dump.
    const size_t words = (static_cast<size_t>(waiting) + sizeof(uint64_t) - 1) / sizeof(uint64_t);
    if (words > buffer.size()) {
        buffer.resize(words);
    }
    return true;
}

enum class PartResult { kMore, kDone, kFailed };

PartResult VisitPart(const uint8_t* data, size_t length, uint32_t seq,
                     const std::function<void(const nlmsghdr&)>& visit) {
    // The buffer is 64 KiB aligned storage; NLMSG_OK checks every length against what is left.
    int left = static_cast<int>(length);
    for (auto* message = reinterpret_cast<const nlmsghdr*>(data); NLMSG_OK(message, left);
         message = NLMSG_NEXT(message, left)) {
        // Messages that do not answer this request are passed over, even if they are end or error
        // messages.
        if (message->nlmsg_seq != seq) {
            continue;
        }
        if (message->nlmsg_type == NLMSG_DONE) {
            return PartResult::kDone;
        }
        if (message->nlmsg_type == NLMSG_ERROR) {
            return PartResult::kFailed;
        }
        // The message lies in the read buffer, which the next part overwrites, so the callback
        // must copy what it wants to keep.
        visit(*message);
    }
    // The part ended without an end marker, so the dump continues in the next one.
    return PartResult::kMore;
}

}  // namespace

bool DumpRouteNetlink(uint16_t type, uint8_t family, size_t headerSize,
                      const std::function<void(const nlmsghdr&)>& visit) {
    // With 0 the family byte would fall outside the length sent; above the maximum the message
    // would outgrow the request array.
    if (headerSize == 0 || headerSize > kMaxFamilyHeader) {
        return false;
    }
    NetlinkSocket socket;
    // A fixed number is enough because the socket carries a single request.
    constexpr uint32_t kSeq = 1;
    if (socket.fd() < 0 || !SendDumpRequest(socket.fd(), type, family, headerSize, kSeq)) {
        return false;
    }
    std::vector<uint64_t> buffer(kReadSize / sizeof(uint64_t));  // aligned for nlmsghdr
    for (int read = 0; read < kMaxReads; ++read) {
        if (!FitNextPart(socket.fd(), buffer)) {
            return false;
        }
        auto* bytes = reinterpret_cast<uint8_t*>(buffer.data());
        sockaddr_nl from{};
        iovec vector{bytes, buffer.size() * sizeof(uint64_t)};
        msghdr header{};
        header.msg_name = &from;
        header.msg_namelen = sizeof from;
        header.msg_iov = &vector;
        header.msg_iovlen = 1;
        const ssize_t received = ::recvmsg(socket.fd(), &header, 0);
        // Port id 0 marks the kernel as sender; a message from another process ends the dump, as
        // does a part that was cut short.
        if (received <= 0 || (header.msg_flags & MSG_TRUNC) || from.nl_pid != 0) {
            return false;
        }
        switch (VisitPart(bytes, static_cast<size_t>(received), kSeq, visit)) {
            case PartResult::kDone:
                return true;
            case PartResult::kFailed:
                return false;
            case PartResult::kMore:
                break;
        }
    }
    // The read limit was reached before an end marker came, so the dump counts as failed.
    return false;
}
