#include <gtest/gtest.h>

#include <QProcess>
#include <string>

#include "tools/cli/command.h"

namespace {

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

CliRun RunProgram(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

// Runs vemo-cli with arguments that never reach the network.
CliRun RunCli(const QStringList& arguments) {
    return RunProgram(QStringLiteral(VEMO_CLI_PATH), arguments);
}

TEST(VemoCli, HelpDescribesEveryCommand) {
    const CliRun run = RunCli({QStringLiteral("--help")});
    EXPECT_EQ(run.status, 0);
    for (const CliCommand* command : CliCommands()) {
        for (const std::string& text :
             {std::string("vemo-cli ") + command->name + " " + command->synopsis,
              std::string(command->summary)}) {
            EXPECT_NE(run.out.find(text), std::string::npos) << text;
        }
    }
    for (const char* option :
         {"--json", "--jsonl", "--csv", "--quiet", "--wait", "--dhcp", "--interface", "--timeout",
          "--image", "--all", "--mac", "--port", "--threads"}) {
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    }
    // The one exit status table, each status on a line of its own.
    for (const char* status :
         {"\n  0        success\n", "\n  1        the job ran", "\n  2        invalid arguments",
          "\n  3        an image", "\n  4        nothing found", "\n  5        a port or socket",
          "\n  128 + N  interrupted by signal N"}) {
        EXPECT_NE(run.out.find(status), std::string::npos) << status;
    }
}

TEST(VemoCli, SetRefusesAnInvalidNameInEnglishBeforeScanning) {
    const std::pair<const char*, const char*> cases[] = {
        {"DEV-01",
         "vemo-cli set: --name 'DEV-01' holds a character other than 0-9, A-Z, a-z and _; "
         "nothing sent\n"},
        {"abcdefghijklmnopq",
         "vemo-cli set: --name 'abcdefghijklmnopq' is longer than 16 characters; nothing sent\n"},
        {"\x1b[2J",
         "vemo-cli set: --name '\\x1b[2J' holds a character other than 0-9, A-Z, "
         "a-z and _; nothing sent\n"},
    };
    for (const auto& [name, message] : cases) {
        const CliRun run = RunCli({QStringLiteral("set"), QStringLiteral("00:1A:2B:3C:4D:5E"),
                                   QStringLiteral("--name"), QString::fromUtf8(name)});
        EXPECT_EQ(run.status, kExitInvalidInput) << name;
        EXPECT_EQ(run.err, message);
        EXPECT_TRUE(run.out.empty());
    }
}

TEST(VemoCli, InvalidArgumentsExitWithTwo) {
    const QStringList cases[] = {
        {QStringLiteral("scan"), QStringLiteral("--json"), QStringLiteral("--csv")},
        {QStringLiteral("scan"), QStringLiteral("--seconds"), QStringLiteral("0")},
        {QStringLiteral("set"), QStringLiteral("00:1A:2B:3C:4D")},
        {QStringLiteral("set"), QStringLiteral("00:1A:2B:3C:4D:5E"), QStringLiteral("--dhcp"),
         QStringLiteral("--ip"), QStringLiteral("10.0.0.1")},
        {QStringLiteral("set"), QStringLiteral("00:1A:2B:3C:4D:5E"), QStringLiteral("--ip"),
         QStringLiteral("10.0.0.300")},
        {QStringLiteral("nosuch")},
        {},
    };
    for (const QStringList& arguments : cases) {
        EXPECT_EQ(RunCli(arguments).status, 2) << arguments.join(u' ').toStdString();
    }
}

// In a network namespace of its own there is only loopback: nothing to scan, nothing sent.
TEST(VemoCli, NoInterfaceToScanIsNothingFound) {
    if (RunProgram(QStringLiteral("unshare"), {QStringLiteral("--net"), QStringLiteral("true")})
            .status != 0) {
        GTEST_SKIP() << "cannot make a network namespace here";
    }
    for (const char* command : {"scan", "set"}) {
        QStringList arguments = {QStringLiteral("--net"), QStringLiteral(VEMO_CLI_PATH),
                                 QLatin1String(command), QStringLiteral("--seconds"),
                                 QStringLiteral("1")};
        if (std::string(command) == "set") {
            arguments << QStringLiteral("02:00:00:00:00:01") << QStringLiteral("--dhcp");
        }
        const CliRun run = RunProgram(QStringLiteral("unshare"), arguments);
        EXPECT_EQ(run.status, kExitNothingFound) << command;
        EXPECT_EQ(run.err, std::string("vemo-cli ") + command +
                               ": no Ethernet or wireless interface with an IPv4 address to scan; "
                               "nothing sent\n");
        EXPECT_EQ(run.out, "") << command;
    }
}

}  // namespace
