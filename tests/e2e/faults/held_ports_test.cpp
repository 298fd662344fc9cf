// Another program holds the device port 55356 and the service port 55357 on the PC: discovery
// and the firmware service both fall back to ports the system picks, and still work together.
#include <fstream>
#include <sstream>

#include "firmware/codec/service_datagram.h"
#include "firmware/codec/sha256.h"
#include "protocol/codec/commands.h"
#include "protocol/device_socket.h"
#include "protocol/device_socket_list.h"
#include "tests/e2e/faults/fault_lab.h"
#include "tests/e2e/faults/served_image.h"
#include "tests/e2e/flood/event_pump.h"
#include "tools/lab/child_process.h"
#include "tools/testkit/image_builder.h"

namespace {

using std::chrono::milliseconds;

constexpr uint32_t kModules = 4;
constexpr uint32_t kSeed = 41;

std::string ReadWhole(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class HeldPortsTest : public FaultLab {};

TEST_F(HeldPortsTest, DiscoveryAndServiceFallBackAndAModuleIsUpdatedThroughBoth) {
    MakeLab(1);
    const std::string holderOutput = m_lab->WorkDir() + "/holder.out";
    ChildProcess holder(m_lab->LabCommand({"pc", UDP_PORT_HOLDER_PATH, std::to_string(DEVICE_PORT),
                                           std::to_string(UPDATE_SERVICE_PORT)}),
                        holderOutput);
    ASSERT_TRUE(PumpUntil([&] { return ReadWhole(holderOutput) == "held\n"; }, milliseconds(5000)))
        << ReadWhole(holderOutput);
    SimulatorRun& modules = StartModules(1, kModules, kSeed);
    EnterPc();

    const uint16_t discoveryPort = m_sockets->m_sockets[0]->BoundPort();
    EXPECT_NE(discoveryPort, 0);
    EXPECT_NE(discoveryPort, DEVICE_PORT);
    Scan();
    PumpUntil([&] { return m_list.Count() >= kModules; }, milliseconds(5000));
    ASSERT_EQ(m_list.Records(), ExpectedModules(1, kModules, kSeed));

    ServedImage image(m_lab->WorkDir(), testkit::SampleFirmware(20000));
    ASSERT_TRUE(image.Load());
    ASSERT_TRUE(image.StartService());
    const uint32_t servicePort = image.ServicePort();
    EXPECT_NE(servicePort, 0u);
    EXPECT_NE(servicePort, UPDATE_SERVICE_PORT);

    // One module through update-one, as the settings dialog sends it, then all of them.
    m_sockets->m_sockets[0]->SendUpdate(m_list.Records().front(),
                                        static_cast<uint16_t>(servicePort));
    ASSERT_TRUE(PumpUntilLogged(modules, "update-done", 1, milliseconds(20000)))
        << modules.Output();
    image.UpdateAll(*m_sockets);
    ASSERT_TRUE(PumpUntilLogged(modules, "update-done", 1 + kModules, milliseconds(20000)))
        << modules.Output();

    for (const char* command : {"update-one", "update-all"}) {
        const auto lines = modules.Lines(command);
        ASSERT_EQ(lines.size(), 1u) << command;
        EXPECT_EQ(NumberField(LogLine(lines[0]), "port"), servicePort) << command;
    }
    for (const std::string& line : modules.Lines("update-done")) {
        EXPECT_EQ(TextField(LogLine(line), "sha256"), Sha256Hex(image.Firmware()));
    }
    EXPECT_TRUE(holder.Running()) << "the other program lost its ports";
}

}  // namespace
