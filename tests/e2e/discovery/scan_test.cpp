#include <net/if.h>

#include "protocol/device_socket.h"
#include "protocol/device_socket_list.h"
#include "tests/e2e/discovery/lab_test.h"
#include "tools/devsim/module_identity.h"

namespace {

using DiscoveryInTheLab = LabTest;

TEST_F(DiscoveryInTheLab, EveryModuleIsListedWithItsExactFields) {
    ASSERT_TRUE(MakeLab(1));
    StartSimulator(1, {"--count", "5", "--seed", "3"});
    PcSide* pc = EnterPc();
    ASSERT_NE(pc, nullptr);
    ASSERT_EQ(pc->Sockets().m_sockets.size(), 1u) << "one socket for the lab's one link";
    EXPECT_EQ(pc->Socket(0)->m_dwInterfaceIndex, if_nametoindex("lan1"));

    pc->Scan();
    ASSERT_TRUE(pc->WaitForDevices(5));
    EXPECT_EQ(pc->Devices().size(), 5u);
    for (uint32_t i = 0; i < 5; ++i) {
        DeviceInfo_tag expected = MakeModule(i, 3);
        expected.socket = pc->Socket(0);
        const DeviceInfo_tag* found = pc->Find(pc->Socket(0), expected.mac);
        ASSERT_NE(found, nullptr) << "module " << i;
        EXPECT_EQ(*found, expected) << "module " << i << ": every field, byte for byte";
    }
}

TEST_F(DiscoveryInTheLab, AScanSendsThreeRequestsAtTicksOneFiveAndNine) {
    ASSERT_TRUE(MakeLab(1));
    SimulatorRun& simulator = StartSimulator(1, {"--count", "1"});
    PcSide* pc = EnterPc();
    ASSERT_NE(pc, nullptr);

    std::vector<size_t> requestsAfterTick;
    pc->Scan(10, 0, [&](int tick) {
        const size_t due = tick >= 9 ? 3 : tick >= 5 ? 2 : 1;
        simulator.WaitForLines("scan", due, 2000);
        pc->Pump(60);  // long enough for a request that should not have gone to arrive
        requestsAfterTick.push_back(simulator.Lines("scan").size());
    });
    EXPECT_EQ(requestsAfterTick, (std::vector<size_t>{1, 1, 1, 1, 2, 2, 2, 2, 3, 3}));
    pc->Pump(200);
    EXPECT_EQ(simulator.Lines("scan").size(), 3u) << "nothing more after the scan stopped";

    const std::string pcSocket = "10.77.1.1:" + std::to_string(pc->Socket(0)->BoundPort());
    for (const std::string& line : simulator.Lines("scan")) {
        EXPECT_EQ(LogText(line, "from"), pcSocket);
    }
    EXPECT_TRUE(pc->WaitForDevices(1));
}

}  // namespace
