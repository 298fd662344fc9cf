// 200,000 mixed valid and invalid datagrams at the discovery socket, in a lab of the test's own
// (the socket binds the fixed device port), while simulated modules answer the scans that go on.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "protocol/codec/commands.h"
#include "protocol/device_socket.h"
#include "protocol/device_socket_list.h"
#include "tests/e2e/flood/device_list_sink.h"
#include "tests/e2e/flood/discovery_flood_mix.h"
#include "tests/e2e/flood/event_pump.h"
#include "tests/e2e/flood/process_memory.h"
#include "tests/e2e/flood/socket_queue.h"
#include "tests/e2e/flood/udp_endpoint.h"
#include "tools/devsim/module_identity.h"
#include "tools/lab/lab_network.h"

namespace {

using std::chrono::milliseconds;

constexpr uint32_t kFloodCount = 200000;
constexpr uint32_t kWarmUpCount = 20000;
constexpr uint32_t kBurst = 64;               // flood datagrams between two turns of the loop
constexpr uint32_t kDatagramsPerTick = 4000;  // a scan tick every so many flood datagrams
constexpr uint32_t kModules = 40;
constexpr uint32_t kSeed = 0x5EED;
constexpr int64_t kResidentGrowthLimitKiB = 1024;

uint32_t Address(const char* dotted) {
    in_addr address{};
    inet_pton(AF_INET, dotted, &address);
    return address.s_addr;
}

class DiscoveryFloodTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string unavailable = LabNetwork::UnavailableReason();
        if (!unavailable.empty()) {
            GTEST_SKIP() << unavailable;
        }
        m_lab = std::make_unique<LabNetwork>(1);
        ASSERT_TRUE(m_lab->Up());
        m_modules = std::make_unique<SimulatorRun>(
            *m_lab, 1,
            std::vector<std::string>{"--count", std::to_string(kModules), "--seed",
                                     std::to_string(kSeed), "--seconds", "120"});
        ASSERT_TRUE(m_modules->WaitReady()) << m_modules->Output();
        {
            NamespaceScope device(m_lab->DeviceNamespace(1));
            ASSERT_TRUE(device.Entered());
            m_flooder = std::make_unique<UdpEndpoint>(Address("10.77.1.2"));
        }
        ASSERT_TRUE(m_flooder->ok());
        m_pc = std::make_unique<NamespaceScope>(m_lab->PcNamespace());
        ASSERT_TRUE(m_pc->Entered());
        m_sockets = std::make_unique<CDeviceSocketList>();
        m_sockets->CreateSockets();
        ASSERT_EQ(m_sockets->m_sockets.size(), 1u) << "the lab's PC namespace has one link";
        ASSERT_EQ(m_sockets->m_sockets[0]->BoundPort(), DEVICE_PORT);
        for (uint32_t i = 0; i < kModules; ++i) {
            m_expected.push_back(MakeModule(i, kSeed));
            m_expected.back().socket = m_sockets->m_sockets[0];
        }
    }

    void TearDown() override {
        m_sockets.reset();  // closes the socket inside the lab's namespace
        m_pc.reset();
        m_flooder.reset();
        m_modules.reset();
        m_lab.reset();
    }

    // One whole scan: ten ticks, as the main window runs them.
    void Scan() {
        m_sockets->ScanStart();
        for (int tick = 0; tick < 10; ++tick) {
            m_sockets->ScanStep();
            PumpFor(milliseconds(30));
        }
        m_sockets->ScanStop();
        PumpFor(milliseconds(100));
    }

    void Flood(uint32_t from, uint32_t to) {
        const uint32_t group = Address("224.0.0.252");
        const uint32_t pc = Address("10.77.1.1");
        for (uint32_t index = from; index < to; ++index) {
            const DiscoveryFloodDatagram datagram = MakeDiscoveryFloodDatagram(index, m_expected);
            // Half to the group, as answers to the group come, half straight to the socket.
            if (m_flooder->SendTo(index & 1 ? group : pc, DEVICE_PORT, datagram.bytes) &&
                datagram.kind == DiscoveryFloodKind::RealDeviceReply) {
                ++m_replaysSent;
            }
            if (index % kDatagramsPerTick == 0) {
                m_sockets->ScanStep();
            }
            if (index % kBurst == kBurst - 1) {
                PumpUntil([&] { return ReadSocketQueue(DeviceFd()).queuedBytes == 0; },
                          milliseconds(500));
            }
        }
    }

    int DeviceFd() const { return m_sockets->m_sockets[0]->m_hSocket; }

    std::unique_ptr<LabNetwork> m_lab;
    std::unique_ptr<SimulatorRun> m_modules;
    std::unique_ptr<UdpEndpoint> m_flooder;
    std::unique_ptr<NamespaceScope> m_pc;
    std::unique_ptr<CDeviceSocketList> m_sockets;
    std::vector<DeviceInfo_tag> m_expected;
    DeviceListSink m_list;
    uint64_t m_replaysSent = 0;
};

TEST_F(DiscoveryFloodTest, ListHoldsExactlyTheRealModulesWithFlatMemory) {
    Scan();
    ASSERT_EQ(m_list.Records(), m_expected) << "before the flood";

    m_sockets->ScanStart();  // the scan goes on through the flood
    const uint64_t additionsBefore = m_list.additions;
    Flood(0, kWarmUpCount);
    const int64_t residentBefore = ResidentKiB();
    Flood(kWarmUpCount, kFloodCount);
    PumpUntil([&] { return ReadSocketQueue(DeviceFd()).queuedBytes == 0; }, milliseconds(2000));
    const int64_t residentAfter = ResidentKiB();
    m_sockets->ScanStop();

    EXPECT_EQ(m_list.Records(), m_expected) << "after the flood";
    EXPECT_EQ(m_list.rewrites, 0u) << "a listed module's record changed";
    // Every replay that reached the socket was merged (the kernel's drops are the only excuse).
    EXPECT_GE(m_list.additions - additionsBefore + ReadSocketQueue(DeviceFd()).drops,
              m_replaysSent);
    if (kResidentSetIsMeaningful) {
        EXPECT_LE(residentAfter - residentBefore, kResidentGrowthLimitKiB)
            << "VmRSS grew from " << residentBefore << " KiB to " << residentAfter << " KiB";
    }

    // The modules still answer a scan of their own after it.
    m_list.phase = 1;
    Scan();
    EXPECT_EQ(m_list.SeenInPhase(1).size(), kModules);
    EXPECT_EQ(m_list.Records(), m_expected) << "after a scan that followed the flood";
}

}  // namespace
