#include <sys/stat.h>

#include <chrono>
#include <fstream>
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

// Polls the log until it holds every needle or the time is up; the log as last read.
std::string WaitForLog(const std::string& path, const std::vector<std::string>& needles,
                       std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string text;
    while (std::chrono::steady_clock::now() < deadline) {
        text = FileText(path);
        bool all = true;
        for (const std::string& needle : needles) {
            all = all && text.find(needle) != std::string::npos;
        }
        if (all) {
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

    const std::string linkDown = "interface lan2 (index ";
    const std::string badChecksums = " bad checksum";
    const std::string log =
        WaitForLog(logPath, {"its link is down", badChecksums}, std::chrono::milliseconds(30000));
    window.Stop();
    const size_t lan2 = log.find(linkDown);
    ASSERT_NE(lan2, std::string::npos) << log;
    EXPECT_NE(log.find("its link is down", lan2), std::string::npos) << log;
    EXPECT_NE(log.find("dropped: 3 bad checksum"), std::string::npos)
        << "the three modules' replies of one scan cycle, counted on one line\n"
        << log;
    EXPECT_EQ(log.find("its link is down"), log.rfind("its link is down"))
        << "lan1 is up and not named so\n"
        << log;
}

}  // namespace
