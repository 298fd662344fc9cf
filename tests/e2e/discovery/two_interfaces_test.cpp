#include <net/if.h>

#include <cstring>

#include "protocol/codec/commands.h"
#include "protocol/codec/device_info_text.h"
#include "protocol/device_socket.h"
#include "protocol/device_socket_list.h"
#include "tests/e2e/discovery/lab_test.h"
#include "tools/devsim/module_identity.h"

namespace {

// Devices on two links, answering to the sender or to the group. The socket of lan1 holds the
// device port, so group answers from lan2 arrive at it; each record must still be tied to the
// socket of the interface its reply came in on, or commands for it would leave by the wrong link.
class TwoLinks : public LabTest, public ::testing::WithParamInterface<const char*> {
protected:
    void ExpectTiedTo(CDeviceSocket* socket, uint32_t count, uint32_t seed) {
        for (uint32_t i = 0; i < count; ++i) {
            DeviceInfo_tag expected = MakeModule(i, seed);
            expected.socket = socket;
            const DeviceInfo_tag* found = m_pc->Find(socket, expected.mac);
            ASSERT_NE(found, nullptr) << "module " << i << " of seed " << seed;
            EXPECT_EQ(*found, expected);
        }
    }
};

TEST_P(TwoLinks, EachDeviceIsTiedToTheSocketOfItsOwnInterface) {
    ASSERT_TRUE(MakeLab(2));
    StartSimulator(1, {"--count", "3", "--seed", "1", "--answer", GetParam()});
    SimulatorRun& second =
        StartSimulator(2, {"--count", "4", "--seed", "2", "--answer", GetParam()});
    SimulatorRun& first = *m_simulators.front();
    PcSide* pc = EnterPc();
    ASSERT_NE(pc, nullptr);
    ASSERT_EQ(pc->Sockets().m_sockets.size(), 2u);
    CDeviceSocket* lan1 = pc->Socket(0);
    CDeviceSocket* lan2 = pc->Socket(1);
    EXPECT_EQ(lan1->m_dwInterfaceIndex, if_nametoindex("lan1"));
    EXPECT_EQ(lan2->m_dwInterfaceIndex, if_nametoindex("lan2"));
    EXPECT_EQ(lan1->BoundPort(), DEVICE_PORT);
    EXPECT_NE(lan2->BoundPort(), DEVICE_PORT) << "the port can be bound once only";

    pc->Scan();
    ASSERT_TRUE(pc->WaitForDevices(7));
    pc->Pump(100);
    EXPECT_EQ(pc->Devices().size(), 7u) << "no device shows on the other interface as well";
    ExpectTiedTo(lan1, 3, 1);
    ExpectTiedTo(lan2, 4, 2);

    // A command through the record of a lan2 device leaves by lan2 and reaches that device only.
    DeviceInfo_tag record = *pc->Find(lan2, MakeModule(2, 2).mac);
    record.ipMode = 1;
    ASSERT_TRUE(ParseIp("10.77.2.50", record.ip));
    record.name.fill(0);
    std::memcpy(record.name.data(), "Moved_2", 7);
    record.socket->SendSetNetwork(record);
    ASSERT_TRUE(second.WaitForLines("set-network", 1, 3000));
    EXPECT_TRUE(LogField(second.Lines("set-network")[0], "applied").toBool());
    pc->Pump(200);
    EXPECT_TRUE(first.Lines("set-network").empty()) << "the command went out of lan1 too";

    pc->Forget();
    pc->Scan();
    ASSERT_TRUE(pc->WaitForDevices(7));
    const DeviceInfo_tag* moved = pc->Find(lan2, record.mac);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(FormatIp(moved->ip), "10.77.2.50");
    EXPECT_EQ(TextField(moved->name), "Moved_2");
}

INSTANTIATE_TEST_SUITE_P(AnswerModes, TwoLinks, ::testing::Values("sender", "group"));

}  // namespace
