// vemo-cli update in plants where modules share an address, a MAC answers on two links, or
// models are mixed: every module's outcome is its own, and the exit status follows them all.
#include <unistd.h>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include <csignal>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "protocol/codec/device_info_text.h"
#include "tests/e2e/firmware/firmware_lab_test.h"
#include "tools/devsim/module_identity.h"

namespace {

constexpr size_t kFirmwareBytes = 100 * 1024 + 3;

using Keys = std::vector<const char*>;
const Keys kOutcomeKeys = {"interface", "ifIndex", "mac",     "ip",       "model",
                           "result",    "percent", "seconds", "attempts", "version_after"};
const Keys kCheckKeys = {"interface", "ifIndex", "mac", "ip", "model", "result"};

// Where each key of the help's order stands on the raw line; npos for one missing.
std::vector<size_t> KeyPositions(const std::string& line, const Keys& keys) {
    std::vector<size_t> positions;
    for (const char* key : keys) {
        positions.push_back(line.find(std::string("\"") + key + "\": "));
    }
    return positions;
}

// The JSON objects of vemo-cli update --json, one per line; a line that is no object, or whose
// keys are not in the documented order, fails.
std::vector<QJsonObject> JsonLines(const std::string& output, const Keys& keys = kOutcomeKeys) {
    std::vector<QJsonObject> objects;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        const std::vector<size_t> positions = KeyPositions(line, keys);
        EXPECT_TRUE(positions.front() == 1 && std::ranges::is_sorted(positions) &&
                    positions.back() != std::string::npos)
            << line;
        QJsonParseError error;
        const QJsonDocument document =
            QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
        EXPECT_TRUE(error.error == QJsonParseError::NoError && document.isObject()) << line;
        objects.push_back(document.object());
    }
    return objects;
}

std::string Text(const QJsonObject& object, const char* key) {
    return object[QLatin1String(key)].toString().toStdString();
}

// (interface, MAC) -> result of every line.
std::map<std::pair<std::string, std::string>, std::string> ResultsOf(
    const std::vector<QJsonObject>& lines) {
    std::map<std::pair<std::string, std::string>, std::string> results;
    for (const QJsonObject& line : lines) {
        EXPECT_TRUE(results
                        .emplace(std::pair(Text(line, "interface"), Text(line, "mac")),
                                 Text(line, "result"))
                        .second)
            << "a target written twice";
    }
    return results;
}

// Whether no signal waits for the process any more: it has reached its handler.
bool WaitUntilDelivered(pid_t pid, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        bool pending = false;
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("SigPnd:") || line.starts_with("ShdPnd:")) {
                pending = pending || line.find_first_not_of("0\t ", 7) != std::string::npos;
            }
        }
        if (!pending) {
            return true;
        }
        usleep(5 * 1000);
    }
    return false;
}

std::string Mac(uint32_t index, uint32_t seed) {
    return FormatMac(MakeModule(index, seed).mac);
}

class CliUpdateOutcomeTest : public FirmwareInTheLab {
protected:
    // Every module of the simulator fetched the image whole, each once.
    void ExpectUpdatedByteExact(size_t simulator, size_t modules) {
        ASSERT_TRUE(m_simulators[simulator]->WaitForLines("update-done", modules, 5000));
        const auto done = m_simulators[simulator]->Lines("update-done");
        EXPECT_EQ(done.size(), modules);
        ExpectEachFetchedTheImage(done);
    }
};

TEST_F(CliUpdateOutcomeTest, SharedAddressAndOneMacOnTwoLinksAreEachWaitedForAndUpdated) {
    ASSERT_TRUE(MakeLab(2));
    StartSimulator(1, ModulesOfModel(1, "3", "61", "VM100"));  // three modules, one address
    StartSimulator(2, ModulesOfModel(2, "1", "61", "VM100"));  // the first one's MAC again
    const std::string image = WriteImage(kFirmwareBytes);
    std::string output;
    ASSERT_EQ(
        RunCli({"update", "--image", image, "--all", "--json", "--seconds", "2", "--timeout", "90"},
               output, 120000, true),
        0)
        << output;
    // Each module logs its completion after the last reply, which may come after the tool ends.
    ExpectUpdatedByteExact(0, 3);
    ExpectUpdatedByteExact(1, 1);

    const std::vector<QJsonObject> lines = JsonLines(output);
    ASSERT_EQ(lines.size(), 4u) << output;
    const auto results = ResultsOf(lines);
    for (const auto& key : {std::pair{"lan1", Mac(0, 61)}, std::pair{"lan1", Mac(1, 61)},
                            std::pair{"lan1", Mac(2, 61)}, std::pair{"lan2", Mac(0, 61)}}) {
        const auto found = results.find({key.first, key.second});
        ASSERT_NE(found, results.end()) << key.first << " " << key.second;
        EXPECT_EQ(found->second, "updated");
    }
    for (const QJsonObject& line : lines) {
        EXPECT_EQ(line[QStringLiteral("percent")].toInt(), 100);
        EXPECT_EQ(line[QStringLiteral("model")].toString(), QStringLiteral("VM100"));
        EXPECT_GT(line[QStringLiteral("ifIndex")].toInt(), 0);
        EXPECT_GE(line[QStringLiteral("seconds")].toDouble(), 0.0);
        EXPECT_LT(line[QStringLiteral("seconds")].toDouble(), 90.0);
        const std::string link = Text(line, "interface") == "lan1" ? "1" : "2";
        EXPECT_EQ(Text(line, "ip"), "10.77." + link + ".2");
    }
}

TEST_F(CliUpdateOutcomeTest, MixedPlantEndsOnceTheImagesModelIsDoneAndNamesTheOthers) {
    ASSERT_TRUE(MakeLab(2));
    StartSimulator(1, ModulesOfModel(1, "2", "62", "VM100"));
    SimulatorRun& others = StartSimulator(2, ModulesOfModel(2, "2", "63", "VM200"));
    const std::string image = WriteImage(kFirmwareBytes);
    std::string output;
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(RunCli({"update", "--image", image, "--all", "--json", "--seconds", "2", "--timeout",
                      "200"},
                     output, 240000, true),
              0)
        << output;
    EXPECT_LT(clock.elapsed(), 55000) << "waited for the modules of the other model";
    ExpectUpdatedByteExact(0, 2);
    EXPECT_TRUE(others.Lines("update-start").empty());

    const auto results = ResultsOf(JsonLines(output));
    EXPECT_EQ(results, (std::map<std::pair<std::string, std::string>, std::string>{
                           {{"lan1", Mac(0, 62)}, "updated"},
                           {{"lan1", Mac(1, 62)}, "updated"},
                           {{"lan2", Mac(0, 63)}, "not-applicable"},
                           {{"lan2", Mac(1, 63)}, "not-applicable"},
                       }));
}

TEST_F(CliUpdateOutcomeTest, CheckNamesWhatWouldBeUpdatedAndSendsNothing) {
    ASSERT_TRUE(MakeLab(2));
    SimulatorRun& ours = StartSimulator(1, ModulesOfModel(1, "2", "68", "VM100"));
    SimulatorRun& others = StartSimulator(2, ModulesOfModel(2, "1", "69", "VM200"));
    const std::string image = WriteImage(kFirmwareBytes);
    std::string output;
    ASSERT_EQ(RunCli({"update", "--image", image, "--all", "--check", "--json", "--seconds", "2"},
                     output, 60000, true),
              0)
        << output;
    EXPECT_EQ(ResultsOf(JsonLines(output, kCheckKeys)),
              (std::map<std::pair<std::string, std::string>, std::string>{
                  {{"lan1", Mac(0, 68)}, "would-update"},
                  {{"lan1", Mac(1, 68)}, "would-update"},
                  {{"lan2", Mac(0, 69)}, "not-applicable"},
              }));
    for (SimulatorRun* simulator : {&ours, &others}) {
        EXPECT_TRUE(simulator->Lines("update-all").empty());
        EXPECT_TRUE(simulator->Lines("update-one").empty());
    }

    ASSERT_EQ(RunCli({"update", "--image", image, "--mac", Mac(1, 68), "--check", "--seconds", "2"},
                     output, 60000),
              0)
        << output;
    EXPECT_NE(output.find(Mac(1, 68) + " lan1 10.77.1.2 VM100 would-update\n"), std::string::npos)
        << output;
    EXPECT_EQ(output.find("firmware service"), std::string::npos) << "a service was started";
    EXPECT_TRUE(ours.Lines("update-one").empty());
}

TEST_F(CliUpdateOutcomeTest, JsonLinesMatchWhatEachModuleItselfSaw) {
    ASSERT_TRUE(MakeLab(2));
    SimulatorRun& whole = StartSimulator(1, ModulesOfModel(1, "2", "64", "VM100"));
    std::vector<std::string> pausing = ModulesOfModel(2, "1", "65", "VM100");
    pausing.insert(pausing.end(), {"--fault", "pause-at=30720:60000"});
    SimulatorRun& halfway = StartSimulator(2, pausing);
    const std::string image = WriteImage(kFirmwareBytes);
    std::string output;
    ASSERT_EQ(RunCli({"update", "--image", image, "--all", "--json", "--seconds", "2",
                      "--stall-timeout", "3", "--timeout", "90"},
                     output, 120000, true),
              1)
        << output;
    whole.WaitForLines("update-done", 2, 5000);
    std::set<std::string> doneMacs;
    for (const std::string& line : whole.Lines("update-done")) {
        doneMacs.insert(LogText(line, "mac"));
    }
    ASSERT_EQ(halfway.Lines("update-pause").size(), 1u);
    EXPECT_TRUE(halfway.Lines("update-done").empty());

    for (const QJsonObject& line : JsonLines(output)) {
        const std::string mac = Text(line, "mac");
        if (doneMacs.count(mac) != 0) {
            EXPECT_EQ(Text(line, "result"), "updated") << mac;
            continue;
        }
        EXPECT_EQ(mac, Mac(0, 65));
        EXPECT_EQ(Text(line, "result"), "timeout");
        // It stopped after 30 KiB of the 100 KiB.
        EXPECT_GE(line[QStringLiteral("percent")].toInt(), 25);
        EXPECT_LE(line[QStringLiteral("percent")].toInt(), 31);
    }
    EXPECT_EQ(JsonLines(output).size(), 3u) << output;
}

TEST_F(CliUpdateOutcomeTest, ModuleOfAnotherModelIsSentNothingUnlessForced) {
    ASSERT_TRUE(MakeLab(1));
    SimulatorRun& simulator = StartSimulator(1, ModulesOfModel(1, "1", "67", "VM200"));
    const std::string image = WriteImage(kFirmwareBytes);
    const std::string mac = Mac(0, 67);
    std::string output;
    EXPECT_EQ(RunCli({"update", "--image", image, "--mac", mac, "--seconds", "2"}, output, 60000),
              2)
        << output;
    EXPECT_NE(output.find("reports model 'VM200', the image is for 'VM100'"), std::string::npos)
        << output;
    EXPECT_EQ(RunCli({"update", "--image", image, "--all", "--json", "--seconds", "2"}, output,
                     60000, true),
              4)
        << "nothing of the image's model: " << output;
    EXPECT_EQ(ResultsOf(JsonLines(output)),
              (std::map<std::pair<std::string, std::string>, std::string>{
                  {{"lan1", mac}, "not-applicable"}}));
    EXPECT_TRUE(simulator.Lines("update-start").empty());

    ASSERT_EQ(RunCli({"update", "--image", image, "--mac", mac, "--force", "--json", "--seconds",
                      "2", "--timeout", "60"},
                     output, 90000, true),
              0)
        << output;
    EXPECT_EQ(
        ResultsOf(JsonLines(output)),
        (std::map<std::pair<std::string, std::string>, std::string>{{{"lan1", mac}, "updated"}}));
    ExpectUpdatedByteExact(0, 1);
}

TEST_F(CliUpdateOutcomeTest, InterruptedUpdateWritesEveryOutcomeThenExitsWithTheSignal) {
    ASSERT_TRUE(MakeLab(1));
    std::vector<std::string> pausing = ModulesOfModel(1, "2", "66", "VM100");
    pausing.insert(pausing.end(), {"--fault", "pause-at=10240:60000"});
    SimulatorRun& simulator = StartSimulator(1, pausing);
    const std::string image = WriteImage(kFirmwareBytes);
    const std::string path = m_lab->WorkDir() + "/interrupted.txt";
    ChildProcess cli(m_lab->LabCommand({"pc", VEMO_CLI_PATH, "update", "--image", image, "--all",
                                        "--json", "--seconds", "2", "--timeout", "90"}),
                     path, true);
    ASSERT_TRUE(simulator.WaitForLines("update-pause", 2, 30000));
    // The first pauses and serves the modules told to their end; the second, sent once the first
    // has reached the program (two pending ones would be one), aborts at once.
    kill(cli.Pid(), SIGTERM);
    ASSERT_TRUE(WaitUntilDelivered(cli.Pid(), 30000));
    kill(cli.Pid(), SIGTERM);
    EXPECT_EQ(cli.Wait(30000), 128 + SIGTERM);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const auto results = ResultsOf(JsonLines(text.str()));
    EXPECT_EQ(results, (std::map<std::pair<std::string, std::string>, std::string>{
                           {{"lan1", Mac(0, 66)}, "interrupted"},
                           {{"lan1", Mac(1, 66)}, "interrupted"},
                       }));
}

// A module that loses a reply at the end of its fetch asks again: the tool must still be serving
// it then, write `updated` only once it has completed, and end only after the last one has.
// These modules ask again a second after a lost reply, three times: a tool that stopped serving
// when they had asked for the end would leave each asking into a closed port until it failed.
const std::vector<std::string> kSlowRetries = {"--fetch-timeout-ms", "1000", "--fetch-attempts",
                                               "3"};

class CliLostReplyTest : public CliUpdateOutcomeTest {
protected:
    // Runs update --all --json with the given simulators up; every module must have completed,
    // byte-exact, by the time the tool has ended, and be the only ones `updated`. faulted: how
    // many of them lose a reply.
    void ExpectEveryModuleCompletedBeforeTheToolEnded(size_t modules, size_t faulted) {
        const std::string image = WriteImage(kFirmwareBytes);
        std::string output;
        ASSERT_EQ(RunCli({"update", "--image", image, "--all", "--json", "--seconds", "2",
                          "--timeout", "60"},
                         output, 90000, true),
                  0)
            << output;
        // No waiting: what the modules logged is in before the tool's end.
        std::vector<std::string> done;
        for (const auto& simulator : m_simulators) {
            EXPECT_TRUE(simulator->Lines("update-failed").empty()) << simulator->Output();
            const auto lines = simulator->Lines("update-done");
            done.insert(done.end(), lines.begin(), lines.end());
        }
        ASSERT_EQ(done.size(), modules) << output;
        ExpectEachFetchedTheImage(done);
        size_t lost = 0;
        std::set<std::string> doneMacs;
        for (const std::string& line : done) {
            lost += LogField(line, "ignored").toInt() == 1 ? 1 : 0;
            doneMacs.insert(LogText(line, "mac"));
        }
        EXPECT_EQ(lost, faulted) << "the fault lost one reply of each faulted module";
        const std::vector<QJsonObject> lines = JsonLines(output);
        EXPECT_EQ(lines.size(), modules);
        for (const QJsonObject& line : lines) {
            EXPECT_EQ(Text(line, "result"), "updated") << Text(line, "mac");
            EXPECT_EQ(doneMacs.count(Text(line, "mac")), 1u) << Text(line, "mac");
        }
    }
};

TEST_F(CliLostReplyTest, EveryModuleLosingItsFirstEndReplyStillCompletes) {
    ASSERT_TRUE(MakeLab(1));
    std::vector<std::string> losing = ModulesOfModel(1, "3", "81", "VM100");
    losing.insert(losing.end(), {"--fault", "drop-reply=end"});
    losing.insert(losing.end(), kSlowRetries.begin(), kSlowRetries.end());
    StartSimulator(1, losing);
    ExpectEveryModuleCompletedBeforeTheToolEnded(3, 3);
}

TEST_F(CliLostReplyTest, AModuleLosingItsLastDataPieceStillCompletes) {
    ASSERT_TRUE(MakeLab(2));
    constexpr size_t kLastPiece = (kFirmwareBytes - 1) / 512 * 512;
    std::vector<std::string> losing = ModulesOfModel(1, "1", "82", "VM100");
    losing.insert(losing.end(), {"--fault", "drop-reply=" + std::to_string(kLastPiece)});
    losing.insert(losing.end(), kSlowRetries.begin(), kSlowRetries.end());
    StartSimulator(1, losing);
    StartSimulator(2, ModulesOfModel(2, "2", "83", "VM100"));
    ExpectEveryModuleCompletedBeforeTheToolEnded(3, 1);
}

// Updated means running the image: each module is done only once it answers a scan again.
TEST_F(CliUpdateOutcomeTest, EachModuleIsConfirmedByWhatItReportsAfterItsRestart) {
    ASSERT_TRUE(MakeLab(3));
    StartSimulator(1, ModulesOfModel(1, "2", "71", "VM100"));
    std::vector<std::string> bootOld = ModulesOfModel(2, "1", "72", "VM100");
    bootOld.insert(bootOld.end(), {"--fault", "boot-old"});
    StartSimulator(2, bootOld);
    std::vector<std::string> gone = ModulesOfModel(3, "1", "73", "VM100");
    gone.insert(gone.end(), {"--fault", "no-return"});
    StartSimulator(3, gone);
    const std::string image = WriteImage(20 * 1024);
    const std::string imageVersion = FormatVersion(testkit::kNewerThanSimulatedModules);

    std::string output;
    ASSERT_EQ(RunCli({"update", "--image", image, "--all", "--json", "--seconds", "2",
                      "--confirm-timeout", "12", "--timeout", "120"},
                     output, 150000),
              1)
        << output;
    std::map<std::string, QJsonObject> byMac;
    for (const std::string& line : LinesOf(output)) {
        if (line.starts_with('{')) {
            const QJsonObject object = JsonLines(line + '\n').front();
            byMac[Text(object, "mac")] = object;
        }
    }
    ASSERT_EQ(byMac.size(), 4u) << output;
    for (const uint32_t index : {0u, 1u}) {
        const QJsonObject& back = byMac[Mac(index, 71)];
        EXPECT_EQ(Text(back, "result"), "updated") << output;
        EXPECT_EQ(Text(back, "version_after"), imageVersion);
    }
    const std::string oldVersion = FormatVersion(MakeModule(0, 72).version);
    EXPECT_EQ(Text(byMac[Mac(0, 72)], "result"), "failed");
    EXPECT_EQ(Text(byMac[Mac(0, 72)], "version_after"), oldVersion);
    EXPECT_NE(output.find("vemo-cli update: " + Mac(0, 72) + " on lan2 came back running " +
                          oldVersion + ", not the image's " + imageVersion),
              std::string::npos)
        << output;
    EXPECT_EQ(Text(byMac[Mac(0, 73)], "result"), "unconfirmed");
    EXPECT_TRUE(byMac[Mac(0, 73)][QStringLiteral("version_after")].isNull());
    EXPECT_EQ(byMac[Mac(0, 73)][QStringLiteral("percent")].toInt(), 100);

    // Without confirmation a whole fetch is the end, as it was: fetched.
    ASSERT_EQ(RunCli({"update", "--image", image, "--all", "--json", "--seconds", "2",
                      "--reinstall", "--no-confirm", "--timeout", "60"},
                     output, 90000, true),
              0)
        << output;
    for (const QJsonObject& line : JsonLines(output)) {
        EXPECT_EQ(Text(line, "result"), "fetched");
        EXPECT_TRUE(line[QStringLiteral("version_after")].isNull());
    }
}

}  // namespace
