// vemo-cli's firmware commands in the lab: `update` scans, serves and waits; `serve` hands the
// image out to modules that were told to update by someone else.
#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "protocol/codec/commands.h"
#include "protocol/codec/device_info_text.h"
#include "tests/e2e/firmware/firmware_lab_test.h"
#include "tools/devsim/module_identity.h"
#include "tools/devsim/monotonic_clock.h"

namespace {

constexpr size_t kFirmwareBytes = 150 * 1024 + 5;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// How many progress lines and completion lines each requester ("a.b.c.d:port") got.
struct LinesPerRequester {
    std::map<std::string, int> progress;
    std::map<std::string, int> complete;
};

bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), ::isdigit);
}

// Lines "a.b.c.d:port 42%" and "a.b.c.d:port complete".
LinesPerRequester CountProgressLines(const std::string& output) {
    LinesPerRequester counts;
    for (const std::string& line : LinesOf(output)) {
        const size_t space = line.rfind(' ');
        if (space == std::string::npos || line.find(' ') != space) {
            continue;
        }
        const std::string requester = line.substr(0, space);
        const std::string_view rest = std::string_view(line).substr(space + 1);
        if (rest == "complete") {
            ++counts.complete[requester];
        } else if (rest.ends_with('%') && AllDigits(rest.substr(0, rest.size() - 1))) {
            ++counts.progress[requester];
        }
    }
    return counts;
}

// The port of serve's first line "firmware service on UDP port N", once the whole line is there.
std::optional<int> ServicePortOf(const std::string& output) {
    static const std::string kStarted = "firmware service on UDP port ";
    const size_t end = output.find('\n');
    if (!output.starts_with(kStarted) || end == std::string::npos ||
        !AllDigits(std::string_view(output).substr(kStarted.size(), end - kStarted.size()))) {
        return std::nullopt;
    }
    return std::stoi(output.substr(kStarted.size(), end - kStarted.size()));
}

using CliFirmwareTest = FirmwareInTheLab;

TEST_F(CliFirmwareTest, UpdateAllFinishesEveryModuleTheScanFoundAndSaysSo) {
    ASSERT_TRUE(MakeLab(2));
    StartSimulator(1, ModulesOfModel(1, "5", "51", "VM100"));
    StartSimulator(2, ModulesOfModel(2, "3", "52", "VM100"));
    const std::string image = WriteImage(kFirmwareBytes);
    std::string output;
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(RunCli({"update", "--image", image, "--all", "--seconds", "2", "--timeout", "60"},
                     output, 90000),
              0)
        << output;
    const double seconds = double(clock.elapsed()) / 1000;

    const auto lines = LinesOf(output);
    ASSERT_GE(lines.size(), 3u) << output;
    EXPECT_EQ(lines[0], "campaign 1: image SHA-256 " + m_imageSha256);
    EXPECT_EQ(lines[1], "8 module(s) to update");
    EXPECT_EQ(lines[2], "firmware service on UDP port 55357");
    EXPECT_EQ(lines.back(), "all 8 module(s) updated");
    const LinesPerRequester counts = CountProgressLines(output);
    EXPECT_EQ(counts.complete.size(), 8u) << output;
    for (const auto& [requester, count] : counts.complete) {
        EXPECT_EQ(count, 1) << requester;
    }
    for (const auto& [requester, count] : counts.progress) {
        EXPECT_LE(count, seconds + 1) << requester << ": more than a line a second";
    }
    ASSERT_TRUE(WaitForFetches(8, 5000));
    ExpectEachFetchedTheImage(FinishedFetches());
}

TEST_F(CliFirmwareTest, UpdateOfOneMacUpdatesThatModuleAlone) {
    ASSERT_TRUE(MakeLab(1));
    SimulatorRun& simulator = StartSimulator(1, ModulesOfModel(1, "3", "53", "VM100"));
    const std::string image = WriteImage(kFirmwareBytes);
    const std::string mac = FormatMac(MakeModule(2, 53).mac);
    std::string output;
    const int64_t beforeUs = MonotonicUs();
    ASSERT_EQ(
        RunCli({"update", "--image", image, "--mac", mac, "--seconds", "2", "--timeout", "60"},
               output, 90000),
        0)
        << output;
    EXPECT_NE(output.find("all 1 module(s) updated"), std::string::npos) << output;
    // The module logs its completion after the last reply, which may be after the tool has ended.
    simulator.WaitForLines("update-done", 1, 5000);
    const int64_t afterUs = MonotonicUs();
    const auto done = simulator.Lines("update-done");
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(LogText(done[0], "mac"), mac);
    const auto started = simulator.Lines("update-start");
    ASSERT_EQ(started.size(), 1u);
    // The stamps are on the clock this process reads too, in the order the calls were made.
    const std::vector<int64_t> stamps = {beforeUs, LogField(started[0], "monoUs").toInteger(),
                                         LogField(done[0], "askedEndUs").toInteger(),
                                         LogField(done[0], "monoUs").toInteger(), afterUs};
    EXPECT_TRUE(std::is_sorted(stamps.begin(), stamps.end()))
        << started[0] << "\n"
        << done[0] << "\nbefore " << beforeUs << ", after " << afterUs;
}

TEST_F(CliFirmwareTest, UpdateThatRunsOutOfTimeFailsAndNamesTheModuleLeft) {
    ASSERT_TRUE(MakeLab(2));
    StartSimulator(1, ModulesOfModel(1, "2", "54", "VM100"));
    std::vector<std::string> paused = ModulesOfModel(2, "1", "55", "VM100");
    paused.insert(paused.end(), {"--fault", "pause-at=10240:60000"});
    StartSimulator(2, paused);
    const std::string image = WriteImage(kFirmwareBytes);
    std::string output;
    // Long enough for the others to finish and have their end replies go unrepeated.
    EXPECT_EQ(RunCli({"update", "--image", image, "--all", "--seconds", "2", "--timeout", "10"},
                     output, 30000),
              1)
        << output;
    EXPECT_NE(output.find("1 of 3 module(s) not updated"), std::string::npos) << output;
    EXPECT_NE(output.find(FormatMac(MakeModule(0, 55).mac) + " lan2 10.77.2.2 VM100 timeout"),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("all 3 module(s) updated"), std::string::npos) << output;
}

TEST_F(CliFirmwareTest, ServeOnAFallbackPortHandsTheImageToModulesToldByOthers) {
    ASSERT_TRUE(MakeLab(1));
    StartSimulator(1, {"--count", "4", "--seed", "56"});
    const std::string image = WriteImage(kFirmwareBytes);
    ASSERT_TRUE(EnterPcNamespace());
    const int holder = socket(AF_INET, SOCK_DGRAM, 0);  // another program on 55357
    sockaddr_in held{};
    held.sin_family = AF_INET;
    held.sin_port = htons(55357);
    ASSERT_EQ(bind(holder, reinterpret_cast<const sockaddr*>(&held), sizeof held), 0);

    const std::string path = m_lab->WorkDir() + "/serve-output.txt";
    ChildProcess serve(m_lab->LabCommand({"pc", VEMO_CLI_PATH, "serve", "--image", image, "--port",
                                          "0", "--seconds", "60"}),
                       path);
    std::string output;
    for (int i = 0; i < 100 && !ServicePortOf(output); ++i) {
        usleep(50 * 1000);
        output = ReadFile(path);
    }
    ASSERT_TRUE(ServicePortOf(output)) << output;
    const int servicePort = *ServicePortOf(output);
    EXPECT_NE(servicePort, 55357);

    SendUpdateAllFromElsewhere("lan1", static_cast<uint16_t>(servicePort), {1, 2, 3});
    ASSERT_TRUE(WaitForFetches(4, 30000));
    ExpectEachFetchedTheImage(FinishedFetches());
    // The completion lines follow the last replies.
    QElapsedTimer waited;
    waited.start();
    while (CountProgressLines(output = ReadFile(path)).complete.size() < 4 &&
           waited.elapsed() < 10000) {
        usleep(20 * 1000);
    }
    EXPECT_EQ(serve.Stop(), 128 + SIGTERM) << "serve ends as told, and says so";
    close(holder);

    output = ReadFile(path);
    const LinesPerRequester counts = CountProgressLines(output);
    EXPECT_EQ(counts.complete.size(), 4u) << output;
    for (const std::string& source : FetchSources()) {
        EXPECT_EQ(source, "10.77.1.1:" + std::to_string(servicePort));
    }
}

}  // namespace
