/*
 * Tests two decisions made after a Windows datagram receive, without opening a socket.
 * ClassifyReceive maps the return value, the error code and the message flags to an outcome.
 * ArrivalInterfaceOf searches the control records for the packet info and gives its interface
 * index, or zero when there is none it can read. ControlBuffer lays out such records byte by byte,
 * so that a test can also state lengths that do not fit the data.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/net/datagram_receive_windows.h"

namespace {

// One row of inputs and the outcome expected for them; the name is printed when the row fails.
struct ReceiveCase {
    const char* name;
    int result;
    int lastError;
    DWORD flags;
    ReceiveOutcome expected;
};

// A result of zero is a datagram without payload, not a closed connection as it would be on a
// stream socket. Truncation shows in two ways, as a flag on a successful receive or as an error,
// and both must give the same outcome.
TEST(ClassifyReceive, NamesEveryOutcome) {
    const ReceiveCase cases[] = {
        {"whole datagram", 12, 0, 0, ReceiveOutcome::Datagram},
        {"empty datagram", 0, 0, 0, ReceiveOutcome::Datagram},
        {"flagged truncated", 1024, 0, MSG_TRUNC, ReceiveOutcome::Truncated},
        {"too long for the buffer", SOCKET_ERROR, WSAEMSGSIZE, 0, ReceiveOutcome::Truncated},
        {"queue empty", SOCKET_ERROR, WSAEWOULDBLOCK, 0, ReceiveOutcome::NothingWaiting},
        {"blocking wait ran out", SOCKET_ERROR, WSAETIMEDOUT, 0, ReceiveOutcome::NothingWaiting},
        {"port unreachable report", SOCKET_ERROR, WSAECONNRESET, 0, ReceiveOutcome::Failed},
        {"socket closed", SOCKET_ERROR, WSAENOTSOCK, 0, ReceiveOutcome::Failed},
    };
    for (const ReceiveCase& c : cases) {
        EXPECT_EQ(ClassifyReceive(c.result, c.lastError, c.flags), c.expected) << c.name;
    }
}

// A control buffer of WSACMSGHDR records, each laid out as the system lays them out.
class ControlBuffer {
public:
    // Appends one record. A statedLength of zero means the true length; another value goes into
    // the header unchanged, while the data is still stored in full.
    void Add(int level, int type, const void* data, size_t size, size_t statedLength = 0) {
        const size_t offset = m_bytes.size();
        // The space includes the padding that aligns the next record, while the length in the
        // header leaves out padding after the data.
        m_bytes.resize(offset + WSA_CMSG_SPACE(size));
        WSACMSGHDR header{};
        header.cmsg_len = statedLength != 0 ? statedLength : WSA_CMSG_LEN(size);
        header.cmsg_level = level;
        header.cmsg_type = type;
        std::memcpy(m_bytes.data() + offset, &header, sizeof header);
        std::memcpy(m_bytes.data() + offset + WSA_CMSGDATA_ALIGN(sizeof(WSACMSGHDR)), data, size);
    }
    void AddPktInfo(ULONG ifIndex) {
        IN_PKTINFO info{};
        info.ipi_ifindex = ifIndex;
        Add(IPPROTO_IP, IP_PKTINFO, &info, sizeof info);
    }
    // The message points into m_bytes, so it is valid only until the next Add. A length below
    // Size() makes the buffer end early without changing its bytes.
    WSAMSG Message(size_t length) {
        WSAMSG message{};
        message.Control.buf = reinterpret_cast<char*>(m_bytes.data());
        message.Control.len = static_cast<ULONG>(length);
        return message;
    }
    WSAMSG Message() { return Message(m_bytes.size()); }
    size_t Size() const { return m_bytes.size(); }

private:
    std::vector<uint8_t> m_bytes;
};

TEST(ArrivalInterfaceOf, ReadsThePacketInfoWhereverItIs) {
    ControlBuffer only;
    only.AddPktInfo(7);
    EXPECT_EQ(ArrivalInterfaceOf(only.Message()), 7u);

    // The packet info comes second here, so the search has to step over the TTL record first.
    ControlBuffer afterAnother;
    const DWORD ttl = 64;
    afterAnother.Add(IPPROTO_IP, IP_TTL, &ttl, sizeof ttl);
    afterAnother.AddPktInfo(12);
    EXPECT_EQ(ArrivalInterfaceOf(afterAnother.Message()), 12u);
}

TEST(ArrivalInterfaceOf, AnswersZeroWithoutReadingPastTheBuffer) {
    EXPECT_EQ(ArrivalInterfaceOf(WSAMSG{}), 0u) << "no control buffer";

    ControlBuffer ttlOnly;
    const DWORD ttl = 64;
    ttlOnly.Add(IPPROTO_IP, IP_TTL, &ttl, sizeof ttl);
    EXPECT_EQ(ArrivalInterfaceOf(ttlOnly.Message()), 0u) << "no packet info";

    ControlBuffer cut;
    cut.AddPktInfo(7);
    // IN_PKTINFO holds a four-byte address and then the four-byte index, so the cut takes away
    // exactly the index.
    EXPECT_EQ(ArrivalInterfaceOf(cut.Message(cut.Size() - 4)), 0u) << "record cut by the length";

    ControlBuffer lying;
    IN_PKTINFO info{};
    info.ipi_ifindex = 9;
    lying.Add(IPPROTO_IP, IP_PKTINFO, &info, sizeof info, 4096);
    EXPECT_EQ(ArrivalInterfaceOf(lying.Message()), 0u) << "stated length past the buffer";

    ControlBuffer tooShort;
    // All the data is in the buffer, but the header claims only two bytes of it, and the header's
    // length decides.
    tooShort.Add(IPPROTO_IP, IP_PKTINFO, &info, sizeof info, WSA_CMSG_LEN(2));
    EXPECT_EQ(ArrivalInterfaceOf(tooShort.Message()), 0u) << "record too short for packet info";
}

}  // namespace
