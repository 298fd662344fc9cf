#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "tests/e2e/discovery/lab_test.h"
#include "tools/lab/child_process.h"

namespace {

using DiagnosticsInTheLab = LabTest;

std::string FileText(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The largest count of bad-checksum drops on one line of the log; 0 when there is none.
int MostBadChecksumsOnALine(const std::string& log) {
    static const std::regex counted("dropped: ([0-9]+) bad checksum");
    int most = 0;
    for (auto m = std::sregex_iterator(log.begin(), log.end(), counted);
         m != std::sregex_iterator(); ++m) {
        most = std::max(most, std::stoi((*m)[1].str()));
    }
    return most;
}

// Polls the log until it names the link that is down and counts the three modules' bad replies
// of a scan cycle on one line, or the time is up; the log as last read.
std::string WaitForBothCauses(const std::string& path, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string text;
    while (std::chrono::steady_clock::now() < deadline) {
        text = FileText(path);
        if (text.find("its link is down") != std::string::npos &&
            MostBadChecksumsOnALine(text) >= 3) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return text;
}

// The window with every category on, on a lab where link 2 is down and the modules of link 1
// answer with a wrong checksum: its log names both causes of an empty list.
TEST_F(DiagnosticsInTheLab, TheWindowsLogNamesALinkDownAndRepliesWithBadChecksums) {
    ASSERT_TRUE(MakeLab(2));
    StartSimulator(1, {"--count", "3", "--fault", "bad-checksum"});
    ASSERT_TRUE(m_lab->SetLink(2, false));
    const std::string runtime = m_lab->WorkDir() + "/runtime";
    ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
    const std::string logPath = m_lab->WorkDir() + "/vemo.log";
    ChildProcess window(
        m_lab->LabCommand({"pc", "env", "QT_QPA_PLATFORM=offscreen", "QT_LOGGING_RULES=vemo.*=true",
                           "XDG_RUNTIME_DIR=" + runtime, VEMO_APP_PATH}),
        logPath);

    const std::string log = WaitForBothCauses(logPath, std::chrono::milliseconds(30000));
    window.Stop();
    EXPECT_NE(log.find("interface lan2 (index "), std::string::npos) << log;
    const size_t linkDown = log.find("its link is down");
    ASSERT_NE(linkDown, std::string::npos) << log;
    EXPECT_EQ(log.rfind("interface lan2 (index ", linkDown), log.rfind("interface ", linkDown))
        << "said of lan2\n"
        << log;
    EXPECT_EQ(linkDown, log.rfind("its link is down")) << "lan1 is up and not named so\n" << log;
    EXPECT_GE(MostBadChecksumsOnALine(log), 3)
        << "the replies of a scan cycle are counted on one line, not logged one by one\n"
        << log;
}

}  // namespace
