#pragma once

#include <QPointer>
#include <QString>
#include <functional>

#include <memory>

#include "firmware/codec/service_datagram.h"
#include "firmware/journaled_campaign.h"
#include "firmware/service_status_sink.h"
#include "firmware/update_job.h"
#include "platform/dialog/dialog.h"
#include "ui/campaign_fields.h"
#include "ui/update_report_wnd.h"

class QPushButton;

// The firmware road: choose an image, start and stop the firmware service, tell every device to
// update. The loaded image lives in its shared pointer; the service, the targets and their report
// live in the window's update job, which this dialog keeps between openings with the path and
// the info text.
class CUpdateDlg : public CDialog {
    Q_OBJECT
public:
    // Answers the chosen file's path, or an empty string when the operator cancels.
    using FileChooser = std::function<QString()>;

    // serviceStatus: where the service's lines go (the main window's pane); null: nowhere.
    explicit CUpdateDlg(IServiceStatusSink* serviceStatus = nullptr, QWidget* parent = nullptr);
    ~CUpdateDlg() override;

    void OnBrowse();
    void OnStartService();
    void OnStopService();
    void OnUpdateAllDevices();
    // Tells the records as one campaign, written to the history's journal first (when the main
    // window keeps one); the report's title names it.
    void TellCampaign(const std::vector<DeviceInfo_tag>& records, bool anyModel,
                      const CampaignRules& rules);
    // The report's "中止": the campaign ends at once, modules still fetching are interrupted and
    // the service stops.
    void OnAbortCampaign();
    // The program ends during a campaign: nobody new is told, and the journal says paused.
    void PauseBeforeEnding();
    // The campaign the fields ask for; a field that cannot be used says so in a message box
    // and gives nothing.
    std::optional<CampaignRules> CampaignRulesShown();
    void RefreshEnableStates();
    // The platform's file-open dialog by default; tests put their own in its place.
    void SetFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    // The port the service tries first; tests move it off the host's fixed port.
    void SetPreferredServicePort(uint16_t port) { m_preferredPort = port; }

    QPushButton* m_btnStart = nullptr;
    QPushButton* m_btnStop = nullptr;
    QPushButton* m_btnBrowse = nullptr;
    QString filePath;
    QString fileInfo;  // the loader's info text, decoded for display
    QPushButton* m_btnUpdateAll = nullptr;
    CampaignFields m_campaign;  // how an update goes; kept between openings
    // The last campaign told, in the journal; it outlives the job, which writes into it.
    std::unique_ptr<CJournaledCampaign> m_journal;
    CUpdateJob m_job;  // the service, every module told to update, and how it went
    // The job's report, in a window of its own: a child of the main window, so that the main
    // window's modal run leaves it usable; it goes with whichever of the two goes first.
    QPointer<CUpdateReportWnd> m_reportWnd;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnShowWindow(bool show) override;

private:
    FileChooser m_chooseFile;
    uint16_t m_preferredPort = UPDATE_SERVICE_PORT;
};

// The file-open dialog for firmware update files: one "*.bin" filter, the file must exist.
QString ChooseFirmwareFile();
