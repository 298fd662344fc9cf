// vemo-cli plan and apply as a script and an operator meet them: a list exported, edited in a
// spreadsheet and applied; check mode; a second apply; a module that ignores its command; one MAC
// on two links; files in the shapes spreadsheets save; files and plans that are refused.
#include <QJsonDocument>
#include <QJsonObject>
#include <fstream>

#include "history/history_location.h"
#include "history/history_store.h"
#include "protocol/codec/device_info_text.h"
#include "tests/e2e/cli/cli_run.h"
#include "tests/e2e/discovery/spreadsheet.h"
#include "tools/devsim/module_identity.h"

namespace {

constexpr uint32_t kSeed = 71;  // addresses 10.171.0.x/16; module i has ipMode i % 3
// Two requests (ticks 1 and 5), so that a loaded machine that loses or delays one answer still
// sees every module.
constexpr const char* kScanSeconds = "5";

std::string MacOf(uint32_t index) {
    return FormatMac(MakeModule(index, kSeed).mac);
}

std::string IpOf(uint32_t index) {
    return FormatIp(MakeModule(index, kSeed).ip);
}

// Each JSON line of a run's standard output, by "mac interface".
std::map<std::string, QJsonObject> LinesByModule(const std::string& out) {
    std::map<std::string, QJsonObject> lines;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        const QJsonObject object =
            QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        lines[object[QStringLiteral("mac")].toString().toStdString() + " " +
              object[QStringLiteral("interface")].toString().toStdString()] = object;
    }
    return lines;
}

std::string Action(const std::map<std::string, QJsonObject>& lines, const std::string& key) {
    const auto found = lines.find(key);
    return found == lines.end() ? "(none)"
                                : found->second[QStringLiteral("action")].toString().toStdString();
}

class CliPlantInTheLab : public CliInTheLab {
protected:
    std::string WriteFile(const std::string& name, const std::string& text) {
        const std::string path = m_lab->WorkDir() + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    Spreadsheet Exported() {
        const CliRun scan = RunCli({"scan", "--seconds", kScanSeconds, "--csv", "--quiet"});
        EXPECT_EQ(scan.status, 0) << scan.err;
        return Spreadsheet(scan.out);
    }

    // Everything a run sent has reached the simulator once a later scan has: its datagrams
    // come in order on the one link.
    void SettleLink(SimulatorRun& simulator) {
        const size_t scans = simulator.Lines("scan").size();
        EXPECT_EQ(RunCli({"scan", "--seconds", "1", "--quiet"}).status, 0);
        EXPECT_TRUE(simulator.WaitForLines("scan", scans + 1, 5000));
    }
};

TEST_F(CliPlantInTheLab, AnEditedListChangesExactlyItsEditsAndASecondApplySendsNothing) {
    ASSERT_TRUE(MakeLab(1));
    SimulatorRun& simulator = StartSimulator(1, {"--count", "5", "--seed", "71"});
    Spreadsheet sheet = Exported();
    ASSERT_EQ(sheet.Rows(), 5u);
    sheet.Cell(sheet.Row("mac", MacOf(1)), "ip") = "10.171.0.77";
    sheet.Cell(sheet.Row("mac", MacOf(3)), "name") = "Line_4";
    sheet.RemoveRow(sheet.Row("mac", MacOf(4)));
    const std::string withMark = WriteFile("plant-bom.csv", sheet.Saved(';', "\r\n", true));
    const std::string withoutMark = WriteFile("plant.csv", sheet.Saved(';', "\r\n", false));

    const CliRun plan = RunCli({"plan", withoutMark, "--seconds", kScanSeconds, "--json"});
    EXPECT_EQ(plan.status, 1) << plan.err;
    const auto planned = LinesByModule(plan.out);
    EXPECT_EQ(planned.size(), 5u) << plan.out;
    EXPECT_EQ(planned.at(MacOf(1) + " lan1")[QStringLiteral("changes")].toObject(),
              QJsonDocument::fromJson(R"({"ip": {"old": ")" + QByteArray::fromStdString(IpOf(1)) +
                                      R"(", "new": "10.171.0.77"}})")
                  .object());
    EXPECT_EQ(Action(planned, MacOf(3) + " lan1"), "change");
    EXPECT_EQ(Action(planned, MacOf(4) + " lan1"), "unlisted");
    for (const uint32_t same : {0u, 2u}) {
        EXPECT_EQ(Action(planned, MacOf(same) + " lan1"), "unchanged") << same;
    }
    EXPECT_NE(plan.out.find("{\"mac\": \"" + MacOf(1) +
                            "\", \"interface\": \"lan1\", \"action\": \"change\", \"changes\": "
                            "{\"ip\": {\"old\": \"" +
                            IpOf(1) +
                            "\", \"new\": \"10.171.0.77\"}}, \"changed\": true, \"msg\": \"\"}\n"),
              std::string::npos)
        << "keys in the documented order: " << plan.out;

    const CliRun check =
        RunCli({"apply", withMark, "--check", "--seconds", kScanSeconds, "--json"});
    EXPECT_EQ(check.status, 1) << check.err;
    EXPECT_EQ(LinesByModule(check.out), planned) << "check mode prints the plan";
    SettleLink(simulator);
    EXPECT_TRUE(simulator.Lines("set-network").empty()) << "check mode sent something";

    const CliRun apply = RunCli({"apply", withMark, "--seconds", kScanSeconds, "--json"});
    EXPECT_EQ(apply.status, 0) << apply.err;
    const auto applied = LinesByModule(apply.out);
    EXPECT_EQ(Action(applied, MacOf(1) + " lan1"), "changed");
    EXPECT_EQ(Action(applied, MacOf(3) + " lan1"), "changed");
    EXPECT_EQ(Action(applied, MacOf(4) + " lan1"), "unlisted");
    EXPECT_EQ(Action(applied, MacOf(0) + " lan1"), "unchanged");
    SettleLink(simulator);
    const auto sent = simulator.Lines("set-network");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(LogText(sent[0], "mac"), MacOf(1));
    EXPECT_EQ(LogText(sent[0], "ip"), "10.171.0.77");
    EXPECT_EQ(LogText(sent[1], "mac"), MacOf(3));
    EXPECT_EQ(LogText(sent[1], "name"), "Line_4");
    EXPECT_EQ(LogField(sent[1], "ipMode").toInt(), 0) << "the DHCP module stays on DHCP";
    std::vector<HistoryEntry> history;
    QString reason;
    ASSERT_TRUE(CHistoryStore(HistoryPath(), "", "", {}).Read({}, history, reason));
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].mac, MacOf(1));
    EXPECT_EQ(history[0].after, "static 10.171.0.77 mask 255.255.0.0 gateway 10.171.0.1, name " +
                                    TextField(MakeModule(1, kSeed).name));
    EXPECT_EQ(history[1].mac, MacOf(3));
    EXPECT_EQ(history[1].after, "dhcp, name Line_4");
    EXPECT_EQ(history[1].interface, "lan1");

    const CliRun again = RunCli({"apply", withoutMark, "--seconds", kScanSeconds});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.err, "4 unchanged, 1 unlisted\n");
    SettleLink(simulator);
    EXPECT_EQ(simulator.Lines("set-network").size(), 2u) << "the second apply sent something";
    EXPECT_EQ(RunCli({"plan", withMark, "--seconds", kScanSeconds}).status, 0)
        << "the plant matches";
}

TEST_F(CliPlantInTheLab, AModuleThatIgnoresItsCommandFailsAndEachLinkGetsItsOwnCommand) {
    ASSERT_TRUE(MakeLab(2));
    SimulatorRun& first = StartSimulator(1, {"--count", "2", "--seed", "71"});
    SimulatorRun& second =
        StartSimulator(2, {"--count", "2", "--seed", "71", "--fault", "ignore-set-network"});
    Spreadsheet sheet = Exported();
    ASSERT_EQ(sheet.Rows(), 4u) << "two MACs on two links";
    sheet.Cell(sheet.Row("mac", MacOf(1), "interface", "lan1"), "ip") = "10.171.0.77";
    sheet.Cell(sheet.Row("mac", MacOf(1), "interface", "lan2"), "ip") = "10.171.0.78";
    const std::string path = WriteFile("plant.csv", sheet.Saved(',', "\n", false));

    const CliRun apply =
        RunCli({"apply", path, "--seconds", kScanSeconds, "--timeout", "5", "--json"});
    EXPECT_EQ(apply.status, 1) << apply.err;
    const auto lines = LinesByModule(apply.out);
    EXPECT_EQ(Action(lines, MacOf(1) + " lan1"), "changed");
    ASSERT_EQ(Action(lines, MacOf(1) + " lan2"), "failed") << apply.out;
    EXPECT_EQ(lines.at(MacOf(1) + " lan2")[QStringLiteral("msg")].toString().toStdString(),
              "shows ip " + IpOf(1));
    EXPECT_TRUE(lines.at(MacOf(1) + " lan2")[QStringLiteral("changed")].toBool());
    EXPECT_EQ(apply.err, "2 unchanged, 1 changed, 1 failed\n");
    ASSERT_TRUE(first.WaitForLines("set-network", 1, 5000));
    ASSERT_TRUE(second.WaitForLines("set-network", 1, 5000));
    EXPECT_EQ(LogText(first.Lines("set-network")[0], "ip"), "10.171.0.77");
    EXPECT_EQ(LogText(second.Lines("set-network")[0], "ip"), "10.171.0.78");
    EXPECT_FALSE(LogField(second.Lines("set-network")[0], "applied").toBool());

    sheet.RemoveColumn("interface");
    const std::string without = WriteFile("no-interface.csv", sheet.Saved(',', "\n", false));
    const CliRun refused = RunCli({"plan", without, "--seconds", kScanSeconds});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("line 2: " + MacOf(0) +
                               " answered on lan1, lan2; name one in the interface column\n"),
              std::string::npos)
        << refused.err;
}

TEST_F(CliPlantInTheLab, TheWindowsListInAnotherShapeReadsAsTheSamePlant) {
    ASSERT_TRUE(MakeLab(1));
    StartSimulator(1, {"--count", "3", "--seed", "71"});
    // The window's Chinese headers and mode texts, columns moved about, one of the
    // spreadsheet's own, quoted cells, a byte-order mark and CRLF.
    std::string window = "\xEF\xBB\xBF接口,DHCP,备注,模块MAC,#,IP地址,子网掩码,默认网关,模块名\r\n";
    for (uint32_t i = 0; i < 3; ++i) {
        const DeviceInfo_tag module = MakeModule(i, kSeed);
        window += "lan1," + std::string(module.ipMode == 0 ? "自动获取" : "静态设置") +
                  ",\"a, note\"," + MacOf(i) + "," + std::to_string(i + 1) + "," + IpOf(i) + "," +
                  FormatIp(module.mask) + "," + FormatIp(module.gateway) + ",\"" +
                  TextField(module.name) + "\"\r\n";
    }
    const CliRun plan =
        RunCli({"plan", WriteFile("window.csv", window), "--seconds", kScanSeconds});
    EXPECT_EQ(plan.status, 0) << plan.out << plan.err;
    EXPECT_EQ(plan.err, "3 unchanged\n") << "mode 2 reads as the window's 静态设置";
}

TEST_F(CliPlantInTheLab, ABadFileOrAnUnsoundPlanSendsNothing) {
    ASSERT_TRUE(MakeLab(1));
    SimulatorRun& simulator = StartSimulator(1, {"--count", "3", "--seed", "71"});
    const std::string bad = WriteFile("bad.csv", "mac;ip;mask;gateway;ipMode\r\n" + MacOf(1) +
                                                     ";10.171.0.9;255.255.0.0;;1\r\n" + MacOf(2) +
                                                     ";10.171.0.300;255.255.0.0;;1\r\n");
    const CliRun invalid = RunCli({"apply", bad, "--json"});
    EXPECT_EQ(invalid.status, 2);
    EXPECT_EQ(invalid.err, "vemo-cli apply: " + bad +
                               ": line 3, column 2: ip '10.171.0.300' is not a dotted IPv4 "
                               "address; nothing sent\n");
    EXPECT_EQ(invalid.out,
              "{\"mac\": \"\", \"interface\": \"\", \"action\": \"invalid\", "
              "\"changes\": {}, \"changed\": false, \"msg\": \"" +
                  bad +
                  ": line 3, column 2: ip '10.171.0.300' is not a dotted IPv4 "
                  "address\"}\n");
    const std::string longCell = WriteFile(
        "long.csv", "mac,ip,mask,gateway,ipMode\n" + std::string(1000, 'x') + ",,,,dhcp\n");
    const CliRun quoted = RunCli({"plan", longCell});
    EXPECT_EQ(quoted.status, 2);
    EXPECT_EQ(quoted.err, "vemo-cli plan: " + longCell + ": line 2, column 1: mac '" +
                              std::string(64, 'x') +
                              "...' is not a MAC address like 00:1A:2B:3C:4D:5E; nothing sent\n")
        << "a message quotes at most 64 characters of a cell";
    SettleLink(simulator);
    EXPECT_EQ(simulator.Lines("scan").size(), 1u) << "a bad file is refused before any scan";

    const std::string shared = WriteFile(
        "shared.csv", "mac,ip,mask,gateway,ipMode\n" + MacOf(0) + ",10.171.0.9,255.255.0.0,,1\n" +
                          MacOf(1) + ",10.171.0.9,255.255.0.0,,1\n");
    const CliRun unsound = RunCli({"apply", shared, "--seconds", kScanSeconds, "--json"});
    EXPECT_EQ(unsound.status, 2);
    EXPECT_EQ(Action(LinesByModule(unsound.out), MacOf(1) + " "), "refused") << unsound.out;
    EXPECT_NE(unsound.err.find("line 3: " + MacOf(1) + " would share 10.171.0.9 with line 2\n"),
              std::string::npos)
        << unsound.err;
    SettleLink(simulator);
    EXPECT_TRUE(simulator.Lines("set-network").empty());
}

TEST_F(CliPlantInTheLab, NoModuleAnsweringIsExitFour) {
    ASSERT_TRUE(MakeLab(1));
    StartSimulator(1, {"--count", "2", "--seed", "71", "--fault", "never-answer"});
    const std::string path = WriteFile(
        "plant.csv", "mac,ip,mask,gateway,ipMode\n" + MacOf(0) + ",10.171.0.9,255.255.0.0,,1\n");
    const CliRun plan = RunCli({"plan", path, "--seconds", "1"});
    EXPECT_EQ(plan.status, 4);
    EXPECT_EQ(plan.err, "vemo-cli plan: no module answered the scan; nothing sent\n");
}

// Maintenance swapped a module: the new one answers with another MAC and factory settings.
TEST_F(CliPlantInTheLab, AReplacedModuleGetsItsRowAndThePlantFileItsMac) {
    ASSERT_TRUE(MakeLab(1));
    {
        SimulatorRun& before =
            StartSimulator(1, {"--count", "2", "--seed", "71", "--model", "VM100"});
        const Spreadsheet sheet = Exported();
        ASSERT_EQ(sheet.Rows(), 2u);
        WriteFile("plant.csv", sheet.Saved(',', "\r\n", true));
        before.Stop();
    }
    const std::string plant = m_lab->WorkDir() + "/plant.csv";
    const std::string oldMac = MacOf(1);
    const DeviceInfo_tag planned = MakeModule(1, kSeed);
    StartSimulator(1, {"--count", "1", "--seed", "71", "--model", "VM100"});  // module 0 stays
    SimulatorRun& fresh = StartSimulator(1, {"--count", "1", "--seed", "90", "--model", "VM100"});
    const std::string newMac = FormatMac(MakeModule(0, 90).mac);

    const CliRun plan = RunCli({"plan", plant, "--seconds", kScanSeconds, "--json"});
    EXPECT_EQ(plan.status, 1) << plan.err;
    const auto planned_lines = LinesByModule(plan.out);
    ASSERT_EQ(Action(planned_lines, oldMac + " lan1"), "missing") << plan.out;
    EXPECT_EQ(
        planned_lines.at(oldMac + " lan1")[QStringLiteral("replacement")].toObject(),
        QJsonDocument::fromJson(QByteArray::fromStdString(R"({"old": ")" + oldMac +
                                                          R"(", "new": ")" + newMac + R"("})"))
            .object());
    EXPECT_NE(plan.out.find("replacement: " + oldMac + " -> " + newMac), std::string::npos)
        << plan.out;
    EXPECT_TRUE(fresh.Lines("set-network").empty()) << "plan sent something";

    const std::string written = m_lab->WorkDir() + "/plant-new.csv";
    const CliRun apply = RunCli({"apply", plant, "--replace", "--write-plan", written, "--seconds",
                                 kScanSeconds, "--json"});
    EXPECT_EQ(apply.status, 0) << apply.err << apply.out;
    EXPECT_EQ(Action(LinesByModule(apply.out), oldMac + " lan1"), "replaced") << apply.out;
    SettleLink(fresh);
    const auto sent = fresh.Lines("set-network");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(LogText(sent[0], "mac"), newMac);
    EXPECT_EQ(LogText(sent[0], "ip"), FormatIp(planned.ip));
    EXPECT_EQ(LogText(sent[0], "name"), TextField(planned.name));
    const std::vector<HistoryEntry> history = UserHistory();
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history.back().mac, newMac);
    EXPECT_EQ(history.back().action, "set-network");

    std::string expected = ReadWholeFile(plant);
    expected.replace(expected.find(oldMac), oldMac.size(), newMac);
    EXPECT_EQ(ReadWholeFile(written), expected) << "only the MAC changed";
    const CliRun again = RunCli({"plan", written, "--seconds", kScanSeconds});
    EXPECT_EQ(again.status, 0) << again.err << again.out;
}

}  // namespace
