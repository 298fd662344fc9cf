// The exit statuses and messages of vemo-cli scan, and its output written as modules answer.
#include <QElapsedTimer>

#include "tests/e2e/cli/cli_run.h"

namespace {

using CliScanInTheLab = CliInTheLab;

TEST_F(CliScanInTheLab, NothingFoundIsExitFourWithTheReason) {
    ASSERT_TRUE(MakeLab(1));
    const CliRun run = RunCli({"scan", "--seconds", "1"});
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(run.err, "vemo-cli scan: no module answered on 1 interface\n");
    EXPECT_EQ(run.out.substr(0, 10), "interface ") << "the table's header line still";

    const CliRun quiet = RunCli({"scan", "--seconds", "1", "--json", "--quiet"});
    EXPECT_EQ(quiet.status, 4);
    EXPECT_EQ(quiet.out, "[]\n");
    EXPECT_EQ(quiet.err, "");
}

TEST_F(CliScanInTheLab, AnOutputThatCannotBeWrittenIsExitOneForEveryFormat) {
    ASSERT_TRUE(MakeLab(1));
    StartSimulator(1, {"--count", "3", "--seed", "61"});
    for (const char* format : {"--table", "--json", "--jsonl", "--csv"}) {
        std::vector<std::string> arguments = {"scan", "--seconds", "1"};
        if (std::string(format) != "--table") {
            arguments.push_back(format);
        }
        const CliRun run = RunCli(arguments, "/dev/full");
        EXPECT_EQ(run.status, 1) << format;
        EXPECT_EQ(run.err, "vemo-cli scan: cannot write the output: No space left on device\n")
            << format;
    }
}

TEST_F(CliScanInTheLab, InvalidArgumentsAreExitTwoAndSayWhatToGive) {
    ASSERT_TRUE(MakeLab(1));
    const CliRun run = RunCli({"scan", "--interface", "nosuch0"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "vemo-cli scan: no usable IPv4 interface is named 'nosuch0'; the usable ones are: "
              "lan1\n");
    EXPECT_EQ(run.out, "");
    const CliRun formats = RunCli({"scan", "--json", "--jsonl"});
    EXPECT_EQ(formats.status, 2);
    EXPECT_EQ(formats.err, "vemo-cli scan: give at most one of --json, --jsonl and --csv\n");
}

// A long scan's first modules reach a following tool before the scan ends.
TEST_F(CliScanInTheLab, JsonLinesAreWrittenAsModulesAnswer) {
    ASSERT_TRUE(MakeLab(1));
    StartSimulator(1, {"--count", "4", "--seed", "62"});
    StartCli({"scan", "--seconds", "8", "--jsonl"});
    QElapsedTimer clock;
    clock.start();
    size_t lines = 0;
    while (CliRunning() && clock.elapsed() < 20000 && lines < 4) {
        const std::string soFar = CliOutputSoFar();
        lines = static_cast<size_t>(std::count(soFar.begin(), soFar.end(), '\n'));
        usleep(50 * 1000);
    }
    EXPECT_EQ(lines, 4u) << "the four modules before the end of the scan";
    EXPECT_TRUE(CliRunning()) << "the scan is still on";
    const CliRun run = FinishCli();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 4) << "one line per module";
    EXPECT_EQ(run.err, "4 modules on 1 interface\n");
}

}  // namespace
