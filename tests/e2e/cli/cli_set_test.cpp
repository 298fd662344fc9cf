// vemo-cli set as a script meets it: the module's own values at fault, a module on two links, a
// module that does not answer.
#include "history/history_location.h"
#include "history/history_store.h"
#include "protocol/codec/device_info_text.h"
#include "tests/e2e/cli/cli_run.h"
#include "tests/e2e/cli/crafted_module_sender.h"
#include "tools/devsim/module_identity.h"
#include "tools/testkit/crafted_module.h"
#include "tools/testkit/image_builder.h"

namespace {

constexpr uint32_t kSeed = 71;

class CliSetInTheLab : public CliInTheLab {
protected:
    std::string MacOf(uint32_t index) const { return FormatMac(MakeModule(index, kSeed).mac); }
};

TEST_F(CliSetInTheLab, AModuleReportingModeTwoNeedsDhcpOrAFixedAddress) {
    ASSERT_TRUE(MakeLab(1));
    SimulatorRun& simulator = StartSimulator(1, {"--count", "3", "--seed", "71"});
    ASSERT_EQ(MakeModule(2, kSeed).ipMode, 2);
    const CliRun refused = RunCli({"set", MacOf(2), "--name", "NEW_NAME", "--seconds", "1"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "vemo-cli set: module " + MacOf(2) +
                               " reports address mode 2, which is neither DHCP (0) nor a fixed "
                               "address (1), so it cannot be sent back unchanged; give --dhcp, or "
                               "--ip (with --mask and --gateway as needed) for a fixed address\n"
                               "vemo-cli set: nothing sent\n");
    EXPECT_EQ(refused.out, "");

    const CliRun sent = RunCli({"set", MacOf(2), "--dhcp", "--name", "NEW_NAME", "--seconds", "1"});
    EXPECT_EQ(sent.status, 0) << sent.err;
    EXPECT_EQ(sent.out, "set-network sent to " + MacOf(2) + " on lan1\n");
    ASSERT_TRUE(simulator.WaitForLines("set-network", 1, 5000));
    EXPECT_EQ(simulator.Lines("set-network").size(), 1u) << "the refused run sent nothing";

    // The command sent is in the history, the refused one is not.
    std::vector<HistoryEntry> history;
    QString reason;
    ASSERT_TRUE(CHistoryStore(HistoryPath(), "", "", {}).Read({}, history, reason));
    ASSERT_EQ(history.size(), 1u);
    const DeviceInfo_tag module = MakeModule(2, kSeed);
    const HistoryEntry& entry = history.front();
    EXPECT_EQ(entry.frontEnd, "vemo-cli");
    EXPECT_EQ(entry.user, HistoryUserName());
    EXPECT_EQ(entry.interface, "lan1");
    EXPECT_EQ(entry.mac, MacOf(2));
    EXPECT_EQ(entry.address, FormatIp(module.ip));
    EXPECT_EQ(entry.action, "set-network");
    EXPECT_EQ(entry.before, "static " + FormatIp(module.ip) + " mask " + FormatIp(module.mask) +
                                " gateway " + FormatIp(module.gateway) + ", name " +
                                TextField(module.name));
    EXPECT_EQ(entry.after, "dhcp, name NEW_NAME");
    EXPECT_EQ(entry.result, "sent");
}

TEST_F(CliSetInTheLab, AHistoryThatCannotBeWrittenIsSaidOnceAndTheCommandStillGoesOut) {
    ASSERT_TRUE(MakeLab(1));
    SimulatorRun& simulator = StartSimulator(1, {"--count", "1", "--seed", "71"});
    const std::string notAFolder = m_lab->WorkDir() + "/state-file";
    const uint8_t someByte[] = {'x'};
    ASSERT_TRUE(testkit::WriteBytesToFile(notAFolder, someByte));
    const std::string saved = qEnvironmentVariable("XDG_STATE_HOME").toStdString();
    setenv("XDG_STATE_HOME", notAFolder.c_str(), 1);
    const CliRun sent = RunCli({"set", MacOf(0), "--dhcp", "--seconds", "1"});
    setenv("XDG_STATE_HOME", saved.c_str(), 1);
    EXPECT_EQ(sent.status, 0);
    EXPECT_EQ(sent.out, "set-network sent to " + MacOf(0) + " on lan1\n");
    EXPECT_EQ(sent.err, "vemo-cli set: the history " + notAFolder +
                            "/vemo/history.sqlite cannot be written, going on without it: the "
                            "folder " +
                            notAFolder + "/vemo cannot be made, or is not this user's alone\n");
    EXPECT_TRUE(simulator.WaitForLines("set-network", 1, 5000));
}

TEST_F(CliSetInTheLab, AModuleWhoseOwnNameIsIllegalNeedsANewName) {
    ASSERT_TRUE(MakeLab(1));
    const CraftedModuleSender module(*m_lab, 1, testkit::CraftedModule());
    ASSERT_TRUE(module.Ready());
    const std::string mac = FormatMac(testkit::CraftedModule().mac);
    const auto setWhileItAnswers = [&](const std::vector<std::string>& arguments) {
        StartCli(arguments);
        for (int sends = 0; CliRunning() && sends < 200; ++sends) {
            module.Send();
            usleep(100 * 1000);  // the pace of the replies, not a wait for anything
        }
        return FinishCli();
    };
    const CliRun refused = setWhileItAnswers({"set", mac, "--ip", "10.0.0.9", "--seconds", "1"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "vemo-cli set: module " + mac +
                               " has the name '=Hi,\"q\"\\x0a\\x1b[2J\\x7f', which holds a "
                               "character other than 0-9, A-Z, a-z and _, so it cannot be sent "
                               "back unchanged; give a new name with --name NAME\nvemo-cli set: "
                               "nothing sent\n");

    // This module never takes a command: with --wait the run says so and fails.
    const CliRun unapplied = setWhileItAnswers(
        {"set", mac, "--ip", "10.0.0.9", "--name", "Fixed_1", "--wait", "--seconds", "1"});
    EXPECT_EQ(unapplied.status, 1);
    EXPECT_EQ(unapplied.out, "set-network sent to " + mac + " on lan1\n");
    EXPECT_EQ(unapplied.err,
              "vemo-cli set: " + mac + " answered the second scan without the new settings\n");
}

TEST_F(CliSetInTheLab, AModuleOnTwoLinksIsRefusedUnlessTheInterfaceIsNamed) {
    ASSERT_TRUE(MakeLab(2));
    // The same modules on both links, as when two interfaces of the PC reach one network.
    SimulatorRun& first = StartSimulator(1, {"--count", "2", "--seed", "71"});
    SimulatorRun& second = StartSimulator(2, {"--count", "2", "--seed", "71"});
    const CliRun refused = RunCli({"set", MacOf(0), "--dhcp", "--seconds", "1"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "vemo-cli set: module " + MacOf(0) +
                               " answered on 2 interfaces: lan1, lan2; nothing sent. Choose one "
                               "with --interface NAME\n");

    const CliRun chosen =
        RunCli({"set", MacOf(0), "--dhcp", "--interface", "lan2", "--seconds", "1"});
    EXPECT_EQ(chosen.status, 0) << chosen.err;
    EXPECT_EQ(chosen.out, "set-network sent to " + MacOf(0) + " on lan2\n");
    ASSERT_TRUE(second.WaitForLines("set-network", 1, 5000));
    EXPECT_EQ(second.Lines("set-network").size(), 1u);
    EXPECT_TRUE(first.Lines("set-network").empty()) << "nothing went out through lan1";

    const CliRun scan = RunCli({"scan", "--seconds", "1", "--csv"});
    EXPECT_EQ(scan.status, 0);
    EXPECT_EQ(scan.err, "2 modules on 2 interfaces\n");
}

TEST_F(CliSetInTheLab, AModuleThatDoesNotAnswerIsExitFour) {
    ASSERT_TRUE(MakeLab(1));
    StartSimulator(1, {"--count", "1", "--seed", "71"});
    const CliRun run = RunCli({"set", "02:00:00:00:00:99", "--dhcp", "--seconds", "1"});
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(run.err, "vemo-cli set: no module 02:00:00:00:00:99 answered the scan\n");
    EXPECT_EQ(run.out, "");
}

}  // namespace
