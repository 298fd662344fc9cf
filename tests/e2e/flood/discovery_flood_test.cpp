// 200,000 mixed valid and invalid datagrams at the main window's discovery socket, in a lab of
// the test's own (the socket binds the fixed device port), while simulated modules answer the
// scans that go on. The window's own list must hold exactly the real modules.
#include <gtest/gtest.h>

#include <QLabel>
#include <memory>
#include <vector>

#include "platform/dialog/list_control.h"
#include "protocol/codec/commands.h"
#include "protocol/device_socket.h"
#include "tests/e2e/flood/discovery_flood_mix.h"
#include "tests/e2e/flood/event_pump.h"
#include "tests/e2e/flood/socket_queue.h"
#include "tests/e2e/flood/udp_endpoint.h"
#include "tests/support/stepped_window.h"
#include "tools/devsim/module_identity.h"
#include "tools/lab/lab_network.h"
#include "tools/testkit/process_memory.h"
#include "ui/main_wnd.h"

namespace {

using std::chrono::milliseconds;

constexpr uint32_t kFloodCount = 200000;
constexpr uint32_t kWarmUpCount = 20000;
constexpr uint32_t kBurst = 64;               // flood datagrams between two turns of the loop
constexpr uint32_t kDatagramsPerTick = 4000;  // a timer tick every so many flood datagrams
constexpr uint32_t kModules = 40;
constexpr uint32_t kSeed = 0x5EED;
constexpr int64_t kResidentGrowthLimitKiB = 1024;

// Counts the records on their way into the window's list: while it lives the window's sockets
// deliver to it, and it hands every record on to the window.
class CountingSink : public IDeviceSink {
public:
    explicit CountingSink(CMainWnd& window) : m_window(window) {
        m_window.m_sockets.DeliverTo(*this);
    }
    ~CountingSink() override { m_window.m_sockets.DeliverTo(m_window); }
    CountingSink(const CountingSink&) = delete;
    CountingSink& operator=(const CountingSink&) = delete;
    void AddDevice(const DeviceInfo_tag& device) override {
        ++additions;
        m_window.AddDevice(device);
    }
    uint64_t additions = 0;

private:
    CMainWnd& m_window;
};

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
            m_flooder = std::make_unique<UdpEndpoint>(Ipv4("10.77.1.2"));
        }
        ASSERT_TRUE(m_flooder->ok());
        m_pc = std::make_unique<NamespaceScope>(m_lab->PcNamespace());
        ASSERT_TRUE(m_pc->Entered());
        // The window as the program runs it, on the interfaces it finds; the test steps its timer.
        m_window = StartSteppedWindow();
        m_window->show();
        m_counting = std::make_unique<CountingSink>(*m_window);
        ASSERT_EQ(m_window->m_sockets.m_sockets.size(), 1u)
            << "the lab's PC namespace has one link";
        ASSERT_EQ(Socket().BoundPort(), DEVICE_PORT);
        for (uint32_t i = 0; i < kModules; ++i) {
            m_expected.push_back(MakeModule(i, kSeed));
            m_expected.back().socket = &Socket();
        }
    }

    void TearDown() override {
        m_counting.reset();
        m_window.reset();  // closes its socket inside the lab's namespace
        m_pc.reset();
        m_flooder.reset();
        m_modules.reset();
        m_lab.reset();
    }

    CDeviceSocket& Socket() const { return *m_window->m_sockets.m_sockets[0]; }

    // The window's list: its stored records in the order found, and its rows.
    std::vector<DeviceInfo_tag> Listed() const {
        std::vector<DeviceInfo_tag> records;
        EXPECT_EQ(static_cast<size_t>(m_window->m_list->GetItemCount()),
                  m_window->m_devices.Count());
        return m_window->m_devices.Records();
    }

    // The rest of a scan: ticks until the window says it is complete, then time for the
    // modules' last answers.
    void FinishScan() {
        for (int tick = 0; tick < 10 && m_window->m_nScanTicks > 0; ++tick) {
            m_window->OnTimer(m_window->m_nTimer);
            PumpFor(milliseconds(30));
        }
        PumpUntil([&] { return m_window->m_list->GetItemCount() >= static_cast<int>(kModules); },
                  milliseconds(5000));
    }

    // Nothing waits for the window any more: not in the socket's queue, nor read from it and still
    // to be parsed (a loaded machine may leave part of a burst for the next slice).
    bool WorkedOff() const {
        return ReadSocketQueue(Socket().m_hSocket).queuedBytes == 0 &&
               Socket().UnparsedCount() == 0;
    }

    void Flood(uint32_t from, uint32_t to) {
        const uint32_t group = Ipv4("224.0.0.252");
        const uint32_t pc = Ipv4("10.77.1.1");
        for (uint32_t index = from; index < to; ++index) {
            const DiscoveryFloodDatagram datagram = MakeDiscoveryFloodDatagram(index, m_expected);
            // Half to the group, as answers to the group come, half straight to the socket.
            if (m_flooder->SendTo(index & 1 ? group : pc, DEVICE_PORT, datagram.bytes) &&
                datagram.kind == DiscoveryFloodKind::RealDeviceReply) {
                ++m_replaysSent;
            }
            if (index % kDatagramsPerTick == 0) {
                m_window->OnTimer(m_window->m_nTimer);
            }
            if (index % kBurst == kBurst - 1) {
                PumpUntil([&] { return WorkedOff(); }, milliseconds(500));
            }
        }
    }

    std::unique_ptr<LabNetwork> m_lab;
    std::unique_ptr<SimulatorRun> m_modules;
    std::unique_ptr<UdpEndpoint> m_flooder;
    std::unique_ptr<NamespaceScope> m_pc;
    std::unique_ptr<CMainWnd> m_window;
    std::unique_ptr<CountingSink> m_counting;
    std::vector<DeviceInfo_tag> m_expected;
    uint64_t m_replaysSent = 0;
};

TEST_F(DiscoveryFloodTest, WindowListsExactlyTheRealModulesWithFlatMemory) {
    FinishScan();  // the one the window starts itself
    ASSERT_EQ(Listed(), m_expected) << "before the flood";

    m_window->OnStartScan();  // scanning goes on through the flood
    const uint64_t additionsBefore = m_counting->additions;
    Flood(0, kWarmUpCount);
    ASSERT_TRUE(PumpUntil([&] { return WorkedOff(); }, milliseconds(5000)));
    const int64_t residentBefore = AnonymousResidentKiB();
    Flood(kWarmUpCount, kFloodCount);
    ASSERT_TRUE(PumpUntil([&] { return WorkedOff(); }, milliseconds(5000)))
        << "the window did not work off the flood";
    const int64_t residentAfter = AnonymousResidentKiB();

    EXPECT_EQ(Listed(), m_expected) << "after the flood";
    EXPECT_EQ(m_window->m_stcFound->text(), QStringLiteral("已发现:%1").arg(kModules));
    // Every replay that reached the socket was merged (the kernel's drops are the only excuse).
    EXPECT_GE(m_counting->additions - additionsBefore + ReadSocketQueue(Socket().m_hSocket).drops,
              m_replaysSent);
    if (kResidentSetIsMeaningful) {
        EXPECT_LE(residentAfter - residentBefore, kResidentGrowthLimitKiB)
            << "RssAnon grew from " << residentBefore << " KiB to " << residentAfter << " KiB";
    }

    // The modules still answer a scan of their own after it.
    m_window->OnRefresh();
    FinishScan();
    EXPECT_EQ(Listed(), m_expected) << "after a refresh that followed the flood";
}

}  // namespace
