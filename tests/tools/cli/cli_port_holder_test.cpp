#include <gtest/gtest.h>

#include "tools/cli/port_holder.h"

namespace {

// Lines as /proc/net/udp and udp6 write them, and the ways a line can be cut or odd.
constexpr const char kTable[] =
    "   sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout "
    "inode ref pointer drops\n"
    "  120: 00000000:D83D 00000000:0000 07 00000000:00000000 00:00000000 00000000     0        0 "
    "4242 2 0000000000000000 0\n"
    "  121: 0100007F:D83D 00000000:0000 07 00000000:00000000 00:00000000 00000000     0        0 "
    "4343 2 0000000000000000 0\n"
    "  122: 00000000:D83C 00000000:0000 07 00000000:00000000 00:00000000 00000000     0        0 "
    "4444 2 0000000000000000 0\n"
    "  123: 00000000000000000000000000000000:D83D 00000000000000000000000000000000:0000 07 "
    "00000000:00000000 00:00000000 00000000     0        0 4545 2 0000000000000000 0\n"
    "  124: 00000000:D83D 00000000:0000 07 00000000:00000000 00:00000000\n"
    "  125: 00000000:XYZ 00000000:0000 07 00000000:00000000 00:00000000 00000000 0 0 4646 2\n"
    "  126: 00000000:1D83D 00000000:0000 07 00000000:00000000 00:00000000 00000000 0 0 4747 2\n"
    "  127: 00000000:D83D 00000000:0000 07 00000000:00000000 00:00000000 00000000 0 0 0 2\n"
    "\n";

TEST(PortHolder, FindsTheSocketsBoundToThePortAndSkipsWhatIsNotALine) {
    EXPECT_EQ(UdpSocketInodes(kTable, 55357), (std::vector<uint64_t>{4242, 4343, 4545}));
    EXPECT_EQ(UdpSocketInodes(kTable, 55356), (std::vector<uint64_t>{4444}));
    EXPECT_TRUE(UdpSocketInodes(kTable, 1).empty());
    EXPECT_TRUE(UdpSocketInodes("", 55357).empty());
    EXPECT_TRUE(UdpSocketInodes(std::string_view(kTable, 200), 55357).size() <= 1)
        << "a table cut short";
}

}  // namespace
