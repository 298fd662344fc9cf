#include "ui/update_dlg.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <string>

#include "firmware/campaign_options_text.h"
#include "firmware/codec/firmware_image.h"
#include "firmware/codec/image_digest.h"
#include "platform/dialog/data_exchange.h"
#include "platform/dialog/list_control.h"
#include "platform/dialog/message_box.h"
#include "platform/dialog/window_owner.h"
#include "platform/text/code_page.h"
#include "protocol/device_socket.h"
#include "protocol/device_socket_list.h"
#include "res/dialog_templates.h"
#include "res/resource_ids.h"
#include "ui/lower_layer_texts.h"
#include "ui/main_wnd.h"
#include "ui/shared_pointers.h"

namespace {
// The loader ends lines with "\r\n"; the edit shows a line per "\n".
QString InfoForDisplay(const std::string& info) {
    QString text = FromCodePage936(std::span<const char>(info.data(), info.size()));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return ImageInfoText(text);
}
}  // namespace

QString ChooseFirmwareFile() {
    QFileDialog dialog(nullptr);
    TakeSafeOwner(&dialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(QCoreApplication::translate("CUpdateDlg", "固件更新文件 (*.bin)"));
    dialog.selectFile(QStringLiteral("*.bin"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

CUpdateDlg::CUpdateDlg(IServiceStatusSink* serviceStatus, QWidget* parent)
    : CDialog(kUpdateDialogTemplate, parent),
      m_job(serviceStatus),
      m_reportWnd(new CUpdateReportWnd(m_job, g_pMainWnd)),
      m_chooseFile(ChooseFirmwareFile) {
    m_reportWnd->OnAbort([this] { OnAbortCampaign(); });
    MapClicked(IDC_BTN_BROWSE, &CUpdateDlg::OnBrowse);
    MapClicked(IDC_BTN_START_SERVICE, &CUpdateDlg::OnStartService);
    MapClicked(IDC_BTN_STOP_SERVICE, &CUpdateDlg::OnStopService);
    MapClicked(IDC_BTN_UPDATE_ALL, &CUpdateDlg::OnUpdateAllDevices);
    if (g_pMainWnd != nullptr) {
        m_job.SetHistory(&g_pMainWnd->m_history);
    }
    // Whom the service answers follows the box at once, also while it runs.
    connect(GetDlgItem<QCheckBox>(IDC_CHK_SERVE_UNLISTED), &QCheckBox::toggled, this,
            [this](bool checked) {
                m_campaign.serveUnlisted = checked;
                m_job.SetServeUnlisted(checked);
            });
}

std::optional<CampaignRules> CUpdateDlg::CampaignRulesShown() {
    if (isVisible()) {
        UpdateData(true);
    }
    QString fault;
    const auto rules = CampaignRulesOf(m_campaign, fault);
    if (!rules) {
        AfxMessageBox(fault);
    }
    return rules;
}

CUpdateDlg::~CUpdateDlg() {
    delete m_reportWnd;  // null when the main window took it along
}

void CUpdateDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_BTN_START_SERVICE, m_btnStart);
    DDX_Control(dx, IDC_BTN_STOP_SERVICE, m_btnStop);
    DDX_Text(dx, IDC_EDIT_FILE_PATH, filePath);
    DDX_Text(dx, IDC_EDIT_FILE_INFO, fileInfo);
    DDX_Check(dx, IDC_CHK_REINSTALL, m_campaign.reinstall);
    DDX_Check(dx, IDC_CHK_SERVE_UNLISTED, m_campaign.serveUnlisted);
    DDX_Text(dx, IDC_EDIT_MAX_PARALLEL, m_campaign.maxParallel);
    DDX_Text(dx, IDC_EDIT_MAX_FAIL, m_campaign.maxFail);
    DDX_Text(dx, IDC_EDIT_RETRY, m_campaign.retries);
    DDX_Text(dx, IDC_EDIT_CANARY, m_campaign.canary);
    DDX_Text(dx, IDC_EDIT_HOLD, m_campaign.holdSeconds);
    DDX_Text(dx, IDC_EDIT_CONFIRM_TIMEOUT, m_campaign.confirmTimeout);
    DDX_Control(dx, IDC_BTN_BROWSE, m_btnBrowse);
    DDX_Control(dx, IDC_BTN_UPDATE_ALL, m_btnUpdateAll);
}

void CUpdateDlg::OnShowWindow(bool show) {
    CDialog::OnShowWindow(show);
    RefreshEnableStates();
}

void CUpdateDlg::OnBrowse() {
    const QString chosen = m_chooseFile();
    if (chosen.isEmpty()) {
        return;
    }
    filePath = chosen;
    if (g_pFirmwareImage == nullptr) {
        g_pFirmwareImage = new FirmwareImage_tag;
    }
    std::string info;
    if (!LoadFirmwareImage(QFile::encodeName(filePath).toStdString(), *g_pFirmwareImage, info)) {
        delete g_pFirmwareImage;
        g_pFirmwareImage = nullptr;
    }
    fileInfo = InfoForDisplay(info);
    if (g_pFirmwareImage != nullptr) {
        // What the operator compares with the figure the image was released with.
        fileInfo += QStringLiteral("SHA-256: %1\n")
                        .arg(QString::fromStdString(ImageSha256(*g_pFirmwareImage)));
    }
    UpdateData(false);
    RefreshEnableStates();
}

void CUpdateDlg::OnStartService() {
    if (g_pFirmwareImage != nullptr && m_job.ServeOnEventLoop(*g_pFirmwareImage, m_preferredPort)) {
        g_pUpdateService = m_job.EventLoopService();
    }
    RefreshEnableStates();
}

// Modules still fetching when the service stops cannot finish.
void CUpdateDlg::OnStopService() {
    m_job.Finish(UpdateResult::Failed);
    g_pUpdateService = nullptr;
    RefreshEnableStates();
}

void CUpdateDlg::OnUpdateAllDevices() {
    if (g_pDeviceSockets == nullptr) {
        return;
    }
    std::vector<DeviceInfo_tag> records;
    if (g_pMainWnd != nullptr) {
        records = g_pMainWnd->m_devices.Records();
    }
    const auto rules = CampaignRulesShown();
    if (!rules) {
        return;  // the dialog stays open on the field to mend
    }
    // Modules of another model skip the command: they are not waited for.
    TellCampaign(records, false, *rules);
    OnOK();
}

void CUpdateDlg::TellCampaign(const std::vector<DeviceInfo_tag>& records, bool anyModel,
                              const CampaignRules& rules) {
    if (m_journal) {
        m_journal->End(false);  // a new campaign takes the job over
    }
    m_journal.reset();
    if (g_pMainWnd != nullptr && g_pFirmwareImage != nullptr) {
        // The command line's keys, so that vemo-cli update --resume can finish it too.
        CampaignOptions options;
        AddCampaignRules(rules, options);
        options.emplace_back("all", "1");
        if (anyModel) {
            options.emplace_back("any-model", "1");
        }
        m_journal = std::make_unique<CJournaledCampaign>(g_pMainWnd->m_history);
        const int64_t id =
            m_journal->Begin({QFileInfo(filePath).absoluteFilePath().toStdString(),
                              ImageSha256(*g_pFirmwareImage), FormatCampaignOptions(options)},
                             records);
        m_journal->Attach(m_job);
        if (m_reportWnd != nullptr) {
            m_reportWnd->ShowCampaign(id);
        }
    }
    m_job.TellCampaign(*g_pDeviceSockets, records, anyModel, rules);
}

void CUpdateDlg::PauseBeforeEnding() {
    m_job.Pause();
    if (m_journal) {
        m_journal->End(false);
    }
}

void CUpdateDlg::OnAbortCampaign() {
    m_job.Finish(UpdateResult::Interrupted);
    if (m_journal) {
        m_journal->End(true);
    }
    g_pUpdateService = nullptr;
    RefreshEnableStates();
}

void CUpdateDlg::RefreshEnableStates() {
    if (m_btnBrowse == nullptr) {
        return;  // not initialised yet
    }
    const bool serviceRuns = g_pUpdateService != nullptr;
    const bool imageLoaded = g_pFirmwareImage != nullptr;
    m_btnBrowse->setEnabled(!serviceRuns);
    m_btnStart->setEnabled(imageLoaded && !serviceRuns);
    m_btnStop->setEnabled(serviceRuns);
    m_btnUpdateAll->setEnabled(serviceRuns);
}
