#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include "protocol/codec/commands.h"
#include "protocol/device_socket.h"
#include "protocol/device_socket_list.h"
#include "tests/e2e/discovery/lab_test.h"
#include "tools/devsim/module_identity.h"

namespace {

using DiscoveryFaults = LabTest;

TEST_F(DiscoveryFaults, JunkFromNoisyPeersIsDroppedWhileRealDevicesAppear) {
    ASSERT_TRUE(MakeLab(1));
    StartSimulator(1, {"--count", "3", "--seed", "1"});
    // Peers on the same link whose every reply is unusable, one way or another, plus raw junk.
    SimulatorRun& noisy = StartSimulator(
        1, {"--count", "4", "--seed", "50", "--fault", "bad-checksum", "--fault", "noise=40"});
    StartSimulator(1, {"--count", "4", "--seed", "51", "--fault", "missing-element=addressing"});
    StartSimulator(1, {"--count", "4", "--seed", "52", "--fault", "missing-element=mac"});
    StartSimulator(1, {"--count", "4", "--seed", "53", "--fault", "missing-element=name"});
    StartSimulator(1, {"--count", "4", "--seed", "54", "--fault", "oversize"});
    PcSide* pc = EnterPc();
    ASSERT_NE(pc, nullptr);

    pc->Scan();
    ASSERT_TRUE(noisy.WaitForLines("scan", 3, 2000));
    EXPECT_EQ(LogField(noisy.Lines("scan")[0], "replies").toInt(), 44) << "4 replies, 40 junk";
    ASSERT_TRUE(pc->WaitForDevices(3));
    pc->Pump(300);
    ASSERT_EQ(pc->Devices().size(), 3u) << "only the real devices";
    for (uint32_t i = 0; i < 3; ++i) {
        DeviceInfo_tag expected = MakeModule(i, 1);
        expected.socket = pc->Socket(0);
        const DeviceInfo_tag* found = pc->Find(pc->Socket(0), expected.mac);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(*found, expected);
    }
}

// Another program holds the device port in the PC namespace: the socket falls back to a port the
// system picks, still joins the group, and devices answering to the sender are found through it.
TEST_F(DiscoveryFaults, DiscoveryWorksFromTheFallbackPortWhenTheDevicePortIsHeld) {
    ASSERT_TRUE(MakeLab(1));
    SimulatorRun& simulator = StartSimulator(1, {"--count", "3", "--seed", "4"});
    ASSERT_TRUE(EnterPcNamespace());
    const int holder = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in port{};
    port.sin_family = AF_INET;
    port.sin_port = htons(DEVICE_PORT);
    ASSERT_EQ(bind(holder, reinterpret_cast<const sockaddr*>(&port), sizeof port), 0);

    PcSide* pc = StartPc();
    ASSERT_NE(pc, nullptr);
    const uint16_t fallback = pc->Socket(0)->BoundPort();
    EXPECT_NE(fallback, 0);
    EXPECT_NE(fallback, DEVICE_PORT);

    pc->Scan();
    ASSERT_TRUE(pc->WaitForDevices(3));
    EXPECT_EQ(pc->Devices().size(), 3u);
    EXPECT_EQ(LogText(simulator.Lines("scan")[0], "from"), "10.77.1.1:" + std::to_string(fallback));
    close(holder);
}

}  // namespace
