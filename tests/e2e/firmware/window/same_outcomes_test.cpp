// One plant updated twice, once through the window's update job and once through vemo-cli's:
// both front ends make the same job and read the same bookkeeping, so every module ends the same
// way in both.
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <map>
#include <sstream>

#include "firmware/update_job.h"
#include "protocol/codec/device_info_text.h"
#include "tests/e2e/firmware/firmware_lab_test.h"
#include "tests/support/stepped_window.h"
#include "tools/cli/update_outcome_text.h"
#include "tools/devsim/module_identity.h"
#include "ui/main_wnd.h"
#include "ui/shared_pointers.h"
#include "ui/update_dlg.h"

namespace {

constexpr size_t kFirmwareBytes = 60 * 1024 + 9;
constexpr int kUpdateLimitMs = 60000;

// (interface, MAC) -> result, in vemo-cli's words.
using Outcomes = std::map<std::pair<std::string, std::string>, std::string>;

Outcomes OutcomesOf(const CUpdateTracking& tracking) {
    Outcomes outcomes;
    for (size_t i = 0; i < tracking.Count(); ++i) {
        outcomes[{tracking.Target(i).interfaceName, FormatMac(tracking.Target(i).mac)}] =
            UpdateResultName(tracking.Outcome(i).result);
    }
    return outcomes;
}

Outcomes OutcomesOfJsonLines(const std::string& output) {
    Outcomes outcomes;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        const QJsonObject object =
            QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        const auto text = [&](const char* key) {
            return object[QLatin1String(key)].toString().toStdString();
        };
        outcomes[{text("interface"), text("mac")}] = text("result");
    }
    return outcomes;
}

class SameOutcomesInTheLab : public FirmwareInTheLab {
protected:
    void TearDown() override {
        CloseWindow();
        FirmwareInTheLab::TearDown();
    }

    // The window's update of every module it found, to the end of every module's outcome.
    Outcomes UpdateThroughTheWindow(const std::string& image, size_t modules) {
        if (!EnterPcNamespace()) {
            return {};
        }
        m_window = StartSteppedWindow();
        for (int tick = 0; tick < 10 && m_window->m_devices.Count() < modules; ++tick) {
            m_window->OnTimer(0);
            QTest::qWait(100);
        }
        EXPECT_EQ(m_window->m_devices.Count(), modules);
        g_pUpdateDlg = new CUpdateDlg(m_window.get());
        g_pUpdateDlg->SetFileChooser([image] { return QString::fromStdString(image); });
        g_pUpdateDlg->OnBrowse();
        g_pUpdateDlg->OnStartService();
        g_pUpdateDlg->OnUpdateAllDevices();
        const CUpdateJob& job = g_pUpdateDlg->m_job;
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return job.Tracking().UpdatingCount() == 0; }, kUpdateLimitMs));
        return OutcomesOf(job.Tracking());
    }

    // The window goes, and its sockets with it, before the command line takes the ports.
    void CloseWindow() {
        delete g_pUpdateDlg;
        g_pUpdateDlg = nullptr;
        g_pUpdateService = nullptr;
        delete g_pFirmwareImage;
        g_pFirmwareImage = nullptr;
        m_window.reset();
    }

    std::unique_ptr<CMainWnd> m_window;
};

TEST_F(SameOutcomesInTheLab, TheWindowAndTheCommandLineEndEveryModuleTheSameWay) {
    ASSERT_TRUE(MakeLab(2));
    std::vector<std::string> losing = ModulesOfModel(1, "2", "91", "VM100");
    losing.insert(losing.end(), {"--fault", "drop-reply=end"});
    StartSimulator(1, losing);
    StartSimulator(2, ModulesOfModel(2, "1", "92", "VM200"));  // another model: not applicable
    const std::string image = WriteImage(kFirmwareBytes);

    const Outcomes window = UpdateThroughTheWindow(image, 3);
    const Outcomes expected = {
        {{"lan1", FormatMac(MakeModule(0, 91).mac)}, "updated"},
        {{"lan1", FormatMac(MakeModule(1, 91).mac)}, "updated"},
        {{"lan2", FormatMac(MakeModule(0, 92).mac)}, "not-applicable"},
    };
    EXPECT_EQ(window, expected);
    CloseWindow();

    std::string output;
    // The window's update left them at the image's version: only a reinstall tells them again.
    EXPECT_EQ(
        RunCli({"update", "--image", image, "--all", "--json", "--reinstall", "--seconds", "2"},
               output, kUpdateLimitMs, true),
        0)
        << output;
    EXPECT_EQ(OutcomesOfJsonLines(output), window);
}

}  // namespace
