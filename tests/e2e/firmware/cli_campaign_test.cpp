// vemo-cli update campaigns in the lab: pinned images, versions, waves, retries, whom the service
// answers, and the history they leave.
#include <signal.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "history/history_location.h"
#include "history/history_store.h"
#include "protocol/codec/commands.h"
#include "protocol/codec/device_info_text.h"
#include "tests/e2e/firmware/firmware_lab_test.h"
#include "tools/devsim/module_identity.h"
#include "ui/window_history.h"

namespace {

constexpr size_t kFirmwareBytes = 20 * 1024 + 3;

// The JSON outcome lines of a run, by MAC.
std::map<std::string, QJsonObject> OutcomesByMac(const std::string& output) {
    std::map<std::string, QJsonObject> outcomes;
    for (const std::string& line : LinesOf(output)) {
        const QJsonObject object =
            QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        if (object.contains(QStringLiteral("mac"))) {
            outcomes[object.value(QStringLiteral("mac")).toString().toStdString()] = object;
        }
    }
    return outcomes;
}

std::string ResultOf(const QJsonObject& outcome) {
    return outcome.value(QStringLiteral("result")).toString().toStdString();
}

int AttemptsOf(const QJsonObject& outcome) {
    return outcome.value(QStringLiteral("attempts")).toInt(-1);
}

class CliCampaignInTheLab : public FirmwareInTheLab {
protected:
    std::string Mac(uint32_t index, uint32_t seed) const {
        return FormatMac(MakeModule(index, seed).mac);
    }
    // The most modules of the simulator's log fetching at once, on its stamps at the send and
    // receive calls: from the receive of the update command to the send of the request past the
    // end (or the failure).
    static size_t MostFetchingAtOnce(const SimulatorRun& simulator) {
        std::vector<std::pair<int64_t, int>> steps;
        for (const std::string& line : simulator.Lines("update-start")) {
            steps.emplace_back(LogField(line, "monoUs").toInteger(), +1);
        }
        for (const std::string& line : simulator.Lines("update-done")) {
            steps.emplace_back(LogField(line, "askedEndUs").toInteger(), -1);
        }
        for (const std::string& line : simulator.Lines("update-failed")) {
            steps.emplace_back(LogField(line, "monoUs").toInteger(), -1);
        }
        std::sort(steps.begin(), steps.end());  // an end before a start at the same moment
        int fetching = 0;
        int most = 0;
        for (const auto& [at, change] : steps) {
            fetching += change;
            most = std::max(most, fetching);
        }
        return static_cast<size_t>(most);
    }
};

TEST_F(CliCampaignInTheLab, AnImageThatIsNotThePinnedOneIsRefusedWithNothingSentOrServed) {
    ASSERT_TRUE(MakeLab(1));
    SimulatorRun& simulator = StartSimulator(1, ModulesOfModel(1, "2", "61", "VM100"));
    const std::string image = WriteImage(kFirmwareBytes);
    std::string other = m_imageSha256;
    other[0] = other[0] == '0' ? '1' : '0';

    std::string errors;
    EXPECT_EQ(
        RunCli({"update", "--image", image, "--all", "--expect-sha256", other, "--seconds", "1"},
               errors, 30000),
        3);
    EXPECT_EQ(errors, "vemo-cli update: '" + image + "' has SHA-256 " + m_imageSha256 +
                          ", not the " + other + " expected; nothing sent\n");
    EXPECT_EQ(RunCli({"serve", "--image", image, "--expect-sha256", other, "--seconds", "1"},
                     errors, 30000),
              3);
    EXPECT_EQ(
        RunCli({"update", "--image", image, "--all", "--expect-sha256", "12ab", "--seconds", "1"},
               errors, 30000),
        2);

    // The pinned image itself goes out, its digest given in capitals as some tools print it.
    std::string upper = m_imageSha256;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    std::string output;
    EXPECT_EQ(RunCli({"update", "--image", image, "--all", "--expect-sha256", upper, "--seconds",
                      "1", "--timeout", "60"},
                     output, 90000),
              0)
        << output;
    ASSERT_TRUE(WaitForFetches(2, 5000));
    EXPECT_EQ(simulator.Lines("update-all").size(), 1u) << "the refused runs sent nothing";
}

// Modules of one seed report M.0.i: the image is M.0.1, so module 0 is older, 1 current and 2, 3
// newer.
TEST_F(CliCampaignInTheLab, AMixedVersionPlantTellsOnlyTheOlderAndNamesTheNewer) {
    ASSERT_TRUE(MakeLab(1));
    constexpr uint32_t kSeed = 62;
    const std::array<uint8_t, 3> version = MakeModule(1, kSeed).version;
    SimulatorRun& simulator = StartSimulator(1, ModulesOfModel(1, "4", "62", "VM100", version));
    const std::string image = WriteImage(kFirmwareBytes, version);

    std::string check;
    ASSERT_EQ(RunCli({"update", "--image", image, "--all", "--check", "--json", "--seconds", "2"},
                     check, 30000, true),
              0);
    const auto would = OutcomesByMac(check);
    EXPECT_EQ(ResultOf(would.at(Mac(0, kSeed))), "would-update");
    EXPECT_EQ(ResultOf(would.at(Mac(1, kSeed))), "current");
    EXPECT_EQ(ResultOf(would.at(Mac(3, kSeed))), "newer");

    std::string output;
    ASSERT_EQ(
        RunCli({"update", "--image", image, "--all", "--json", "--seconds", "2", "--timeout", "60"},
               output, 90000),
        0)
        << output;
    const auto outcomes = OutcomesByMac(output);
    ASSERT_EQ(outcomes.size(), 4u) << output;
    EXPECT_EQ(ResultOf(outcomes.at(Mac(0, kSeed))), "updated");
    EXPECT_EQ(AttemptsOf(outcomes.at(Mac(0, kSeed))), 1);
    EXPECT_EQ(ResultOf(outcomes.at(Mac(1, kSeed))), "current");
    EXPECT_EQ(AttemptsOf(outcomes.at(Mac(1, kSeed))), 0);
    for (const uint32_t newer : {2u, 3u}) {
        EXPECT_EQ(ResultOf(outcomes.at(Mac(newer, kSeed))), "newer");
        EXPECT_NE(
            output.find(Mac(newer, kSeed) + " on lan1 reports " +
                        FormatVersion(MakeModule(newer, kSeed).version) + ", newer than the image"),
            std::string::npos)
            << output;
    }
    EXPECT_NE(output.find("all 1 module(s) updated (1 current, 2 newer than the image left "
                          "alone)"),
              std::string::npos)
        << output;
    // update-all would have reached the current and the newer ones: each was told by itself.
    EXPECT_TRUE(simulator.Lines("update-all").empty());
    const auto told = simulator.Lines("update-one");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(LogText(told[0], "mac"), Mac(0, kSeed));

    // Every outcome is in the history, with the image's SHA-256 and the versions.
    std::map<std::string, HistoryEntry> entries;
    for (const HistoryEntry& entry : UserHistory()) {
        entries[entry.mac] = entry;
    }
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[Mac(0, kSeed)].result, "updated");
    EXPECT_EQ(entries[Mac(0, kSeed)].before, FormatVersion(MakeModule(0, kSeed).version));
    EXPECT_EQ(entries[Mac(0, kSeed)].after, FormatVersion(version));
    EXPECT_EQ(entries[Mac(0, kSeed)].imageSha256, m_imageSha256);
    EXPECT_EQ(entries[Mac(2, kSeed)].result, "newer");
    EXPECT_EQ(entries[Mac(1, kSeed)].frontEnd, "vemo-cli");
}

TEST_F(CliCampaignInTheLab, WavesNeverHaveMoreThanMaxParallelFetching) {
    ASSERT_TRUE(MakeLab(1));
    SimulatorRun& simulator = StartSimulator(1, ModulesOfModel(1, "6", "63", "VM100"));
    const std::string image = WriteImage(150 * 1024);
    std::string output;
    ASSERT_EQ(RunCli({"update", "--image", image, "--all", "--json", "--max-parallel", "2",
                      "--seconds", "2", "--timeout", "120"},
                     output, 150000),
              0)
        << output;
    ASSERT_TRUE(WaitForFetches(6, 5000));
    EXPECT_EQ(simulator.Lines("update-one").size(), 6u) << "each told by itself";
    EXPECT_TRUE(simulator.Lines("update-all").empty());
    EXPECT_EQ(MostFetchingAtOnce(simulator), 2u);
    ExpectEachFetchedTheImage(FinishedFetches());
}

TEST_F(CliCampaignInTheLab, MaxFailStopsTellingAndTheRestAreSkipped) {
    ASSERT_TRUE(MakeLab(1));
    std::vector<std::string> stuck = ModulesOfModel(1, "5", "64", "VM100");
    stuck.insert(stuck.end(), {"--fault", "pause-at=4096:60000"});
    SimulatorRun& simulator = StartSimulator(1, stuck);
    const std::string image = WriteImage(kFirmwareBytes);
    std::string output;
    EXPECT_EQ(
        RunCli({"update", "--image", image, "--all", "--json", "--max-parallel", "1", "--max-fail",
                "2", "--stall-timeout", "1", "--seconds", "2", "--timeout", "60"},
               output, 90000),
        1)
        << output;
    const auto outcomes = OutcomesByMac(output);
    ASSERT_EQ(outcomes.size(), 5u) << output;
    size_t timedOut = 0;
    size_t skipped = 0;
    for (const auto& [mac, outcome] : outcomes) {
        if (ResultOf(outcome) == "timeout") {
            ++timedOut;
            EXPECT_EQ(AttemptsOf(outcome), 1) << mac;
        } else {
            EXPECT_EQ(ResultOf(outcome), "skipped") << mac;
            EXPECT_EQ(AttemptsOf(outcome), 0) << mac;
            ++skipped;
        }
    }
    EXPECT_EQ(timedOut, 2u);
    EXPECT_EQ(skipped, 3u);
    EXPECT_EQ(simulator.Lines("update-one").size(), 2u) << "nobody after the second failure";
}

TEST_F(CliCampaignInTheLab, ARetriedTimeoutThatResumesIsUpdated) {
    ASSERT_TRUE(MakeLab(1));
    std::vector<std::string> slow = ModulesOfModel(1, "1", "65", "VM100");
    slow.insert(slow.end(), {"--fault", "pause-at=4096:3000"});
    SimulatorRun& simulator = StartSimulator(1, slow);
    const std::string image = WriteImage(kFirmwareBytes);
    std::string output;
    EXPECT_EQ(RunCli({"update", "--image", image, "--all", "--json", "--retry", "2",
                      "--stall-timeout", "1", "--seconds", "2", "--timeout", "60"},
                     output, 90000),
              0)
        << output;
    const auto outcomes = OutcomesByMac(output);
    ASSERT_EQ(outcomes.size(), 1u) << output;
    const QJsonObject& outcome = outcomes.begin()->second;
    EXPECT_EQ(ResultOf(outcome), "updated");
    EXPECT_EQ(AttemptsOf(outcome), 2) << "timed out once, told again";
    EXPECT_EQ(simulator.Lines("update-all").size(), 1u) << "the first wave: update-all";
    EXPECT_EQ(simulator.Lines("update-one").size(), 1u) << "the retry: update-one";
}

TEST_F(CliCampaignInTheLab, ARequesterNoTargetReportedIsLeftUnansweredWhileTheTargetsUpdate) {
    ASSERT_TRUE(MakeLab(2));
    std::vector<std::string> targets = ModulesOfModel(1, "2", "66", "VM100");
    targets.insert(targets.end(), {"--fault", "pause-at=4096:4000"});  // long enough to be seen
    SimulatorRun& listed = StartSimulator(1, targets);
    SimulatorRun& unlisted = StartSimulator(2, ModulesOfModel(2, "1", "67", "VM100"));
    const std::string image = WriteImage(kFirmwareBytes);
    const std::string path = m_lab->WorkDir() + "/update-output.txt";
    ChildProcess cli(
        m_lab->LabCommand({"pc", VEMO_CLI_PATH, "update", "--image", image, "--all", "--interface",
                           "lan1", "--seconds", "2", "--timeout", "60"}),
        path);
    ASSERT_TRUE(listed.WaitForLines("update-start", 2, 30000));
    ASSERT_TRUE(EnterPcNamespace());
    SendUpdateAllFromElsewhere("lan2", UPDATE_SERVICE_PORT);
    ASSERT_TRUE(unlisted.WaitForLines("update-failed", 1, 20000)) << "it never got an answer";
    EXPECT_EQ(cli.Wait(60000), 0);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("unlisted requester 10.77.2.2 on lan2: "), std::string::npos)
        << text.str();
    EXPECT_TRUE(unlisted.Lines("update-done").empty());
    EXPECT_EQ(listed.Lines("update-done").size(), 2u);
}

// The window's history and vemo-cli's, written at the same moments into one file.
TEST_F(CliCampaignInTheLab, TheWindowAndTheCommandLineFillTheHistoryAtOnceLosingNothing) {
    ASSERT_TRUE(MakeLab(1));
    StartSimulator(1, ModulesOfModel(1, "20", "68", "VM100"));
    const std::string image = WriteImage(kFirmwareBytes);
    const std::string path = m_lab->WorkDir() + "/update-output.txt";
    QObject owner;
    CWindowHistory window(&owner);
    ChildProcess cli(m_lab->LabCommand({"pc", VEMO_CLI_PATH, "update", "--image", image, "--all",
                                        "--seconds", "2", "--timeout", "60"}),
                     path);
    long written = 0;
    QElapsedTimer clock;
    clock.start();
    while (cli.Running() && clock.elapsed() < 90000) {
        HistoryEntry entry;
        entry.action = "set-network";
        entry.mac = "02:FF:00:00:00:01";
        entry.after = "window-" + std::to_string(written++);
        window.Write(entry);
    }
    EXPECT_EQ(cli.Wait(1000), 0);
    long fromWindow = 0;
    size_t fromCli = 0;
    for (const HistoryEntry& entry : UserHistory()) {
        if (entry.frontEnd == "vemo") {
            EXPECT_EQ(entry.after, "window-" + std::to_string(fromWindow++));
        } else if (entry.frontEnd == "vemo-cli") {
            EXPECT_EQ(entry.result, "updated");
            ++fromCli;
        }
    }
    EXPECT_EQ(fromWindow, written);
    EXPECT_EQ(fromCli, 20u);
}

TEST_F(CliCampaignInTheLab, TheHistorySurvivesAKillMidUpdate) {
    ASSERT_TRUE(MakeLab(2));
    StartSimulator(1, ModulesOfModel(1, "3", "69", "VM100"));
    std::vector<std::string> stuck = ModulesOfModel(2, "1", "70", "VM100");
    stuck.insert(stuck.end(), {"--fault", "pause-at=4096:60000"});
    StartSimulator(2, stuck);
    const std::string image = WriteImage(kFirmwareBytes);
    ChildProcess cli(m_lab->LabCommand({"pc", VEMO_CLI_PATH, "update", "--image", image, "--all",
                                        "--seconds", "2", "--timeout", "120"}),
                     m_lab->WorkDir() + "/update-output.txt");
    QElapsedTimer clock;
    clock.start();
    while (UserHistory().size() < 3 && clock.elapsed() < 60000) {
        usleep(100 * 1000);  // the pace of looking, not a wait for anything
    }
    ASSERT_EQ(UserHistory().size(), 3u) << "the three on lan1 are written once updated";
    ASSERT_TRUE(cli.Running()) << "lan2's module keeps the update going";
    kill(cli.Pid(), SIGKILL);
    cli.Wait(10000);

    const std::vector<HistoryEntry> after = UserHistory();
    ASSERT_EQ(after.size(), 3u);
    for (const HistoryEntry& entry : after) {
        EXPECT_EQ(entry.interface, "lan1");
        EXPECT_EQ(entry.result, "updated");
    }
    std::vector<std::string> problems;
    CHistoryStore again(HistoryPath(), "vemo-cli", "tester",
                        [&](const QString& reason) { problems.push_back(reason.toStdString()); });
    again.Write(after.front());
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(UserHistory().size(), 4u);
}

// A module found current, or of another model, is final the moment the campaign begins and its
// line is printed at once: it must be in the history by then, so that a kill a moment after the
// first line keeps every line printed.
TEST_F(CliCampaignInTheLab, AKillRightAfterTheFirstPrintedLineKeepsEveryPrintedOutcome) {
    ASSERT_TRUE(MakeLab(2));
    constexpr uint32_t kSeed = 73;
    std::vector<std::string> older = ModulesOfModel(1, "2", "73", "VM100");
    older.insert(older.end(), {"--fault", "pause-at=4096:60000"});  // keeps the update going
    StartSimulator(1, older);
    StartSimulator(2, ModulesOfModel(2, "2", "74", "VM200"));
    const std::string image = WriteImage(kFirmwareBytes, MakeModule(1, kSeed).version);
    const std::string said = m_lab->WorkDir() + "/said.txt";
    ChildProcess cli(m_lab->LabCommand({"pc", VEMO_CLI_PATH, "update", "--image", image, "--all",
                                        "--json", "--seconds", "2", "--timeout", "120"}),
                     said, true);
    const auto printed = [&said] {
        std::ifstream in(said);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    QElapsedTimer clock;
    clock.start();
    while (printed().find('\n') == std::string::npos && cli.Running() && clock.elapsed() < 60000) {
        usleep(1000);  // the pace of looking: the kill comes within a millisecond of the line
    }
    kill(cli.Pid(), SIGKILL);
    EXPECT_EQ(cli.Wait(10000), 128 + SIGKILL);

    const auto outcomes = OutcomesByMac(printed());
    ASSERT_FALSE(outcomes.empty()) << "nothing was printed";
    std::map<std::string, std::string> kept;
    for (const HistoryEntry& entry : UserHistory()) {
        kept[entry.mac] = entry.result;
    }
    for (const auto& [mac, outcome] : outcomes) {
        EXPECT_EQ(kept[mac], ResultOf(outcome)) << mac << " was printed but not kept";
    }
}

class CliCampaignJournalInTheLab : public CliCampaignInTheLab {
protected:
    // The campaigns as vemo-cli campaigns --json lists them, newest first.
    std::vector<QJsonObject> Campaigns() {
        std::string output;
        EXPECT_EQ(RunCli({"campaigns", "--json"}, output, 30000, true), 0) << output;
        std::vector<QJsonObject> campaigns;
        for (const std::string& line : LinesOf(output)) {
            campaigns.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(line)).object());
        }
        return campaigns;
    }
    std::string State() {
        const auto campaigns = Campaigns();
        return campaigns.empty()
                   ? std::string()
                   : campaigns.front().value(QStringLiteral("state")).toString().toStdString();
    }
    // Starts update in the PC namespace, its standard output and error in one file.
    std::unique_ptr<ChildProcess> StartUpdate(const std::vector<std::string>& arguments) {
        std::vector<std::string> command = {"pc", VEMO_CLI_PATH, "update"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return std::make_unique<ChildProcess>(m_lab->LabCommand(command), OutputPath());
    }
    std::string OutputPath() const { return m_lab->WorkDir() + "/update-output.txt"; }
    std::string Output() const {
        std::ifstream in(OutputPath());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // How many times each module was told and how many fetches each finished.
    static std::map<std::string, size_t> CountByMac(const std::vector<std::string>& lines) {
        std::map<std::string, size_t> counts;
        for (const std::string& line : lines) {
            ++counts[LogText(line, "mac")];
        }
        return counts;
    }
};

// Paused with two modules mid-fetch: they finish byte-exact and are updated, the untold are
// skipped; the resume tells only those.
TEST_F(CliCampaignJournalInTheLab, APauseServesTheModulesFetchingToTheirEndAndResumeFinishes) {
    ASSERT_TRUE(MakeLab(1));
    constexpr uint32_t kSeed = 71;
    std::vector<std::string> slow = ModulesOfModel(1, "4", "71", "VM100");
    slow.insert(slow.end(), {"--fault", "pause-at=10240:3000"});
    SimulatorRun& simulator = StartSimulator(1, slow);
    const std::string image = WriteImage(kFirmwareBytes);
    const auto cli =
        StartUpdate({"--image", image, "--all", "--json", "--max-parallel", "2", "--seconds", "2"});
    ASSERT_TRUE(simulator.WaitForLines("update-pause", 2, 30000)) << Output();
    kill(cli->Pid(), SIGINT);
    ASSERT_EQ(cli->Wait(60000), 1) << Output();
    const auto paused = OutcomesByMac(Output());
    ASSERT_EQ(paused.size(), 4u) << Output();
    std::vector<std::string> told;
    for (const auto& [mac, outcome] : paused) {
        if (ResultOf(outcome) == "updated") {
            told.push_back(mac);
            EXPECT_EQ(AttemptsOf(outcome), 1);
        } else {
            EXPECT_EQ(ResultOf(outcome), "skipped") << mac;
        }
    }
    EXPECT_EQ(told.size(), 2u) << Output();
    EXPECT_NE(Output().find("vemo-cli update: paused; 2 of 4 module(s) updated; vemo-cli update "
                            "--resume 1 continues"),
              std::string::npos)
        << Output();
    ExpectEachFetchedTheImage(simulator.Lines("update-done"));
    EXPECT_EQ(State(), "paused");
    EXPECT_EQ(Campaigns().front().value(QStringLiteral("counts")).toObject(),
              (QJsonObject{{QStringLiteral("skipped"), 2}, {QStringLiteral("updated"), 2}}));

    std::string output;
    ASSERT_EQ(RunCli({"update", "--resume", "--json"}, output, 90000), 0) << output;
    const auto resumed = OutcomesByMac(output);
    ASSERT_EQ(resumed.size(), 4u) << output;
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(ResultOf(resumed.at(Mac(i, kSeed))), "updated") << output;
        EXPECT_EQ(AttemptsOf(resumed.at(Mac(i, kSeed))), 1) << "every run counted, once each";
    }
    for (const auto& [mac, count] : CountByMac(simulator.Lines("update-one"))) {
        EXPECT_EQ(count, 1u) << mac << " told once over both runs";
    }
    EXPECT_EQ(CountByMac(simulator.Lines("update-done")).size(), 4u);
    ExpectEachFetchedTheImage(simulator.Lines("update-done"));
    EXPECT_EQ(State(), "done");
}

// Killed mid-campaign, once lan1's modules are updated and lan2's is still fetching: the
// campaign reads interrupted; a resume refuses a file of another digest before sending
// anything, then takes the moved file and tells only lan2's module again.
TEST_F(CliCampaignJournalInTheLab, AfterAKillTheResumeChecksTheImageAndTellsOnlyTheUnfinished) {
    ASSERT_TRUE(MakeLab(2));
    SimulatorRun& quick = StartSimulator(1, ModulesOfModel(1, "3", "72", "VM100"));
    std::vector<std::string> slow = ModulesOfModel(2, "1", "74", "VM100");
    slow.insert(slow.end(), {"--fault", "pause-at=10240:15000", "--fetch-timeout-ms", "1000",
                             "--fetch-attempts", "3"});
    SimulatorRun& stuck = StartSimulator(2, slow);
    const std::string image = WriteImage(kFirmwareBytes);
    const auto cli = StartUpdate({"--image", image, "--all", "--json", "--seconds", "2"});
    QElapsedTimer clock;
    clock.start();
    while (UserHistory().size() < 3 && clock.elapsed() < 60000) {
        usleep(100 * 1000);  // the pace of looking, not a wait for anything
    }
    ASSERT_EQ(UserHistory().size(), 3u) << "lan1's three are written once updated";
    kill(cli->Pid(), SIGKILL);
    cli->Wait(10000);
    EXPECT_EQ(State(), "interrupted");
    ASSERT_TRUE(stuck.WaitForLines("update-failed", 1, 60000)) << "lan2's module gave up";

    const std::string moved = m_lab->WorkDir() + "/moved.bin";
    ASSERT_EQ(std::rename(image.c_str(), moved.c_str()), 0);
    {
        std::ofstream other(image, std::ios::binary);
        other << "not the campaign's image";
    }
    const size_t scans = quick.Lines("scan").size();
    std::string output;
    EXPECT_EQ(RunCli({"update", "--resume"}, output, 30000), 3);
    EXPECT_EQ(quick.Lines("scan").size(), scans) << "a refused image sends nothing";
    EXPECT_EQ(RunCli({"update", "--resume", "--max-parallel", "1"}, output, 30000), 2) << output;
    EXPECT_EQ(State(), "interrupted") << "what was refused changed nothing";

    ASSERT_EQ(RunCli({"update", "--resume", "1", "--image", moved, "--json"}, output, 90000), 0)
        << output;
    const auto outcomes = OutcomesByMac(output);
    ASSERT_EQ(outcomes.size(), 4u) << output;
    for (const auto& [mac, outcome] : outcomes) {
        EXPECT_EQ(ResultOf(outcome), "updated") << mac;
        EXPECT_EQ(AttemptsOf(outcome),
                  LogText(stuck.Lines("update-one").at(0), "mac") == mac ? 2 : 1)
            << mac << ": attempts count every run";
    }
    EXPECT_EQ(quick.Lines("update-all").size(), 1u) << "lan1's modules were told once";
    EXPECT_TRUE(quick.Lines("update-one").empty());
    EXPECT_EQ(quick.Lines("update-done").size(), 3u);
    EXPECT_EQ(stuck.Lines("update-one").size(), 1u) << "lan2's module told again by itself";
    EXPECT_EQ(stuck.Lines("update-done").size(), 1u);
    ExpectEachFetchedTheImage(FinishedFetches());
    EXPECT_EQ(State(), "done");
}

TEST_F(CliCampaignJournalInTheLab, AFailingCanaryStopsTheCampaignWithNobodyElseTold) {
    ASSERT_TRUE(MakeLab(1));
    std::vector<std::string> stuck = ModulesOfModel(1, "3", "73", "VM100");
    stuck.insert(stuck.end(), {"--fault", "pause-at=4096:60000"});
    SimulatorRun& simulator = StartSimulator(1, stuck);
    const std::string image = WriteImage(kFirmwareBytes);
    std::string output;
    EXPECT_EQ(RunCli({"update", "--image", image, "--all", "--json", "--canary", "1", "--hold", "5",
                      "--stall-timeout", "2", "--seconds", "2"},
                     output, 60000),
              1)
        << output;
    std::map<std::string, size_t> results;
    for (const auto& [mac, outcome] : OutcomesByMac(output)) {
        ++results[ResultOf(outcome)];
    }
    EXPECT_EQ(results, (std::map<std::string, size_t>{{"skipped", 2}, {"timeout", 1}})) << output;
    EXPECT_NE(output.find("a module of the canary did not end updated; nobody else was told"),
              std::string::npos)
        << output;
    EXPECT_EQ(simulator.Lines("update-one").size(), 1u);
    EXPECT_TRUE(simulator.Lines("update-all").empty());
    EXPECT_EQ(State(), "paused") << "resumable";
}

}  // namespace
