#pragma once

#include <QString>
#include <functional>

#include "platform/dialog/dialog.h"
#include "ui/update_report.h"

class QPushButton;

// The firmware road: choose an image, start and stop the firmware service, tell every device to
// update. The image and the service live in the shared pointers; this dialog only keeps the path
// and the info text between openings.
class CUpdateDlg : public CDialog {
    Q_OBJECT
public:
    // Answers the chosen file's path, or an empty string when the operator cancels.
    using FileChooser = std::function<QString()>;

    explicit CUpdateDlg(QWidget* parent = nullptr);

    void OnBrowse();
    void OnStartService();
    void OnStopService();
    void OnUpdateAllDevices();
    void RefreshEnableStates();
    // The platform's file-open dialog by default; tests put their own in its place.
    void SetFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

    QPushButton* m_btnStart = nullptr;
    QPushButton* m_btnStop = nullptr;
    QPushButton* m_btnBrowse = nullptr;
    QString filePath;
    QString fileInfo;  // the loader's info text, decoded for display
    QPushButton* m_btnUpdateAll = nullptr;
    CUpdateReport m_report;  // every module told to update, and how it went

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnShowWindow(bool show) override;

private:
    FileChooser m_chooseFile;
};

// The file-open dialog for firmware update files: one "*.bin" filter, the file must exist.
QString ChooseFirmwareFile();
