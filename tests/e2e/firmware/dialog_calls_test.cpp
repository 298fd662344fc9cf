// The update road as the window drives it: the dialog's "..." loads the image, its start button
// starts the service, "更新所有设备" sends update-all on every socket; the settings dialog's button
// sends update-one through the socket the module was seen on.
#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include "protocol/codec/device_info_text.h"
#include "protocol/device_socket.h"
#include "protocol/device_socket_list.h"
#include "tests/e2e/firmware/firmware_lab_test.h"
#include "tools/devsim/module_identity.h"

namespace {

using UpdateInTheLab = FirmwareInTheLab;

constexpr size_t kFirmwareBytes = 200 * 1024 + 77;
constexpr int kFetchTimeoutMs = 60000;

// Holds a UDP port on every address of the namespace the thread is in, as another program would.
class PortHolder {
public:
    explicit PortHolder(uint16_t port) : m_fd(socket(AF_INET, SOCK_DGRAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        // The outcome of bind is kept for Held(), since a constructor cannot use ASSERT. The
        // zeroed address stands for every local address.
        m_held = bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    // The port is free again from here on, so the object has to outlive the start of the service
    // it is meant to push aside.
    ~PortHolder() { close(m_fd); }
    bool Held() const { return m_held; }

private:
    int m_fd;
    bool m_held = false;
};

TEST_F(UpdateInTheLab, UpdateAllOfTwentyModulesOnTwoLinksFetchesTheWholeImage) {
    ASSERT_TRUE(MakeLab(2));
    StartSimulator(1, {"--count", "12", "--seed", "41"});
    StartSimulator(2, {"--count", "8", "--seed", "42"});
    const std::string image = WriteImage(kFirmwareBytes);
    PcSide* pc = EnterPc();
    ASSERT_NE(pc, nullptr);

    ASSERT_TRUE(LoadImage(image));
    ASSERT_TRUE(StartService());
    EXPECT_EQ(Job().ServicePort(), 55357u);
    EXPECT_EQ(m_lastLine, "固件更新服务已启动");
    Job().TellAll(pc->Sockets(), {}, false);

    ASSERT_TRUE(WaitForFetches(20, kFetchTimeoutMs)) << FinishedFetches().size() << " of 20";
    ExpectEachFetchedTheImage(FinishedFetches());
    for (const std::string& source : FetchSources()) {
        EXPECT_TRUE(source == "10.77.1.1:55357" || source == "10.77.2.1:55357") << source;
    }
    // Each completion line comes once the module's end reply has gone unrepeated for the dally.
    EXPECT_TRUE(pc->PumpUntil([&] { return m_completions >= 20; },
                              static_cast<int>(CUpdateTracking::Timeouts{}.dallyMs) + 5000));
    EXPECT_TRUE(m_lastLine.starts_with("设备[10.77.")) << m_lastLine;
}

TEST_F(UpdateInTheLab, UpdateOneReachesOnlyTheModuleItNames) {
    ASSERT_TRUE(MakeLab(1));
    SimulatorRun& simulator = StartSimulator(1, {"--count", "3", "--seed", "43"});
    const std::string image = WriteImage(kFirmwareBytes);
    PcSide* pc = EnterPc();
    ASSERT_NE(pc, nullptr);
    pc->Scan();
    ASSERT_TRUE(pc->WaitForDevices(3));
    const DeviceInfo_tag target = MakeModule(1, 43);
    const DeviceInfo_tag* record = pc->Find(pc->Socket(0), target.mac);
    ASSERT_NE(record, nullptr);

    ASSERT_TRUE(LoadImage(image));
    ASSERT_TRUE(StartService());
    Job().TellOne(*record);

    ASSERT_TRUE(WaitForFetches(1, kFetchTimeoutMs));
    pc->Pump(300);  // time for a wrongly addressed module to begin too
    const auto done = FinishedFetches();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(LogText(done[0], "mac"), FormatMac(target.mac));
    ExpectEachFetchedTheImage(done);
    EXPECT_EQ(simulator.Lines("update-start").size(), 1u);
}

TEST_F(UpdateInTheLab, WithThePortHeldElsewhereTheCommandsCarryTheFallbackPort) {
    ASSERT_TRUE(MakeLab(1));
    StartSimulator(1, {"--count", "4", "--seed", "44"});
    const std::string image = WriteImage(kFirmwareBytes);
    PcSide* pc = EnterPc();
    ASSERT_NE(pc, nullptr);
    PortHolder other(55357);
    ASSERT_TRUE(other.Held());

    ASSERT_TRUE(LoadImage(image));
    ASSERT_TRUE(StartService());
    const uint32_t fallback = Job().ServicePort();
    ASSERT_NE(fallback, 55357u);
    Job().TellAll(pc->Sockets(), {}, false);

    ASSERT_TRUE(WaitForFetches(4, kFetchTimeoutMs));
    ExpectEachFetchedTheImage(FinishedFetches());
    for (const std::string& source : FetchSources()) {
        EXPECT_EQ(source, "10.77.1.1:" + std::to_string(fallback));
    }
}

}  // namespace
