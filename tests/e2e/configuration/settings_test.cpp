#include <arpa/inet.h>

#include <cstring>

#include "protocol/codec/device_info_text.h"
#include "protocol/device_socket.h"
#include "tests/e2e/discovery/lab_test.h"
#include "tools/devsim/module_identity.h"

namespace {

// The addresses as the dialog's address fields hold them: the most significant byte first.
uint32_t FieldValue(const char* dotted) {
    return ntohl(inet_addr(dotted));
}

// What the settings dialog's "修改网络设置" does to its copy of the record with a fixed address
// selected: mode 1, the three fields through htonl, the name's 17 bytes zeroed then filled.
DeviceInfo_tag AsTheDialogBuildsIt(DeviceInfo_tag record, const char* ip, const char* mask,
                                   const char* gateway, const char* name) {
    record.ipMode = 1;
    record.ip = htonl(FieldValue(ip));
    record.mask = htonl(FieldValue(mask));
    record.gateway = htonl(FieldValue(gateway));
    record.name.fill(0);
    std::memcpy(record.name.data(), name, std::min<size_t>(std::strlen(name), 16));
    return record;
}

// The fixed addressing and name that a scan should now show for the module.
void ExpectFixedSettings(const DeviceInfo_tag& seen, const char* ip, const char* mask,
                         const char* gateway, const char* name) {
    EXPECT_EQ(seen.ipMode, 1);
    EXPECT_EQ(FormatIp(seen.ip), ip);
    EXPECT_EQ(FormatIp(seen.mask), mask);
    EXPECT_EQ(FormatIp(seen.gateway), gateway);
    EXPECT_EQ(TextField(seen.name), name);
}

class ConfigurationInTheLab : public LabTest {
protected:
    // Scans afresh and gives the module's record as the program now sees it.
    const DeviceInfo_tag* ScanFor(const std::array<uint8_t, 6>& mac, size_t devices) {
        m_pc->Forget();
        m_pc->Scan();
        m_pc->WaitForDevices(devices);
        return m_pc->Find(m_pc->Socket(0), mac);
    }
};

TEST_F(ConfigurationInTheLab, TheDialogsCallsGiveAModuleAFixedAddressAndANewName) {
    ASSERT_TRUE(MakeLab(1));
    SimulatorRun& simulator = StartSimulator(1, {"--count", "3", "--seed", "31"});
    PcSide* pc = EnterPc();
    ASSERT_NE(pc, nullptr);
    pc->Scan();
    ASSERT_TRUE(pc->WaitForDevices(3));
    const DeviceInfo_tag target = MakeModule(0, 31);  // a DHCP module
    const DeviceInfo_tag* received = pc->Find(pc->Socket(0), target.mac);
    ASSERT_NE(received, nullptr);
    ASSERT_EQ(received->ipMode, 0);

    const DeviceInfo_tag sent =
        AsTheDialogBuildsIt(*received, "192.168.1.200", "255.255.255.0", "192.168.1.1", "Press_07");
    sent.socket->SendSetNetwork(sent);
    ASSERT_TRUE(simulator.WaitForLines("set-network", 1, 3000));
    const std::string line = simulator.Lines("set-network")[0];
    EXPECT_EQ(LogText(line, "mac"), FormatMac(target.mac));
    EXPECT_EQ(LogText(line, "ip"), "192.168.1.200") << "first octet first on the wire";
    EXPECT_EQ(LogText(line, "name"), "Press_07");
    EXPECT_TRUE(LogField(line, "applied").toBool());

    const DeviceInfo_tag* seen = ScanFor(target.mac, 3);
    ASSERT_NE(seen, nullptr);
    ExpectFixedSettings(*seen, "192.168.1.200", "255.255.255.0", "192.168.1.1", "Press_07");
    EXPECT_EQ(seen->version, target.version) << "what the command does not carry stays";
    for (uint32_t other : {1u, 2u}) {
        DeviceInfo_tag unchanged = MakeModule(other, 31);
        unchanged.socket = pc->Socket(0);
        const DeviceInfo_tag* found = pc->Find(pc->Socket(0), unchanged.mac);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(*found, unchanged);
    }
}

TEST_F(ConfigurationInTheLab, VemoCliSetWithWaitAppliesAndConfirmsTheNewSettings) {
    ASSERT_TRUE(MakeLab(1));
    SimulatorRun& simulator = StartSimulator(1, {"--count", "4", "--seed", "32"});
    const DeviceInfo_tag target = MakeModule(2, 32);
    const std::string mac = FormatMac(target.mac);
    std::string output;
    EXPECT_EQ(
        m_lab->Run({"pc", VEMO_CLI_PATH, "set", mac, "--ip", "10.20.30.40", "--mask", "255.255.0.0",
                    "--gateway", "10.20.0.1", "--name", "Valve_12", "--wait", "--seconds", "2"},
                   &output),
        0)
        << output;
    EXPECT_NE(output.find(mac + " shows the new settings"), std::string::npos) << output;
    ASSERT_EQ(simulator.Lines("set-network").size(), 1u) << "one command, to the group";
    EXPECT_EQ(LogText(simulator.Lines("set-network")[0], "name"), "Valve_12");

    // And the program's own scan agrees.
    PcSide* pc = EnterPc();
    ASSERT_NE(pc, nullptr);
    const DeviceInfo_tag* seen = ScanFor(target.mac, 4);
    ASSERT_NE(seen, nullptr);
    ExpectFixedSettings(*seen, "10.20.30.40", "255.255.0.0", "10.20.0.1", "Valve_12");
}

}  // namespace
