#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "history/history_writer.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/report_list_model.h"
#include "protocol/codec/device_info.h"
#include "ui/batch_address_plan.h"

class CDeviceSocket;
class CDeviceTable;
class CListCtrl;
class CListedAddresses;
class QLabel;

// The modules listed in the main window and the addresses they report.
struct ListedModules {
    const CDeviceTable* records = nullptr;
    const CListedAddresses* addresses = nullptr;
};

// One module of a batch: its record as received and the interface it was found on.
struct BatchModule {
    DeviceInfo_tag device;
    QString interfaceName;
};

// Addresses for many modules at once: consecutive fixed addresses from a first one (or DHCP),
// one mask and gateway, and names from a pattern. Lists what each module will get; on OK sends
// one set-network command per module through the socket it was found on, and marks a new address
// that a listed module outside the batch reports already. Cancel sends nothing.
class CBatchAddressDlg : public CDialog, private ReportListModel::RowMarks {
    Q_OBJECT
public:
    explicit CBatchAddressDlg(std::vector<BatchModule> modules, ListedModules listed = {},
                              QWidget* parent = nullptr);

    bool OnInitDialog() override;
    // Where each set-network command sent is written.
    void SetHistory(IHistoryWriter* history) { m_history = history; }
    // The request as the fields give it now, and what it hands out.
    BatchAddressRequest Request();
    BatchAddressPlan Plan();

    int m_nAddressMode = 1;
    uint32_t m_dwFirstIp = 0;
    uint32_t m_dwMask = 0;
    uint32_t m_dwGateway = 0;
    QString m_strNameTemplate;
    QString m_strFirstNumber = QStringLiteral("1");
    CListCtrl* m_list = nullptr;
    QLabel* m_stcSummary = nullptr;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

private:
    void ConnectFieldChanges();
    void ShowPlan();
    // The MAC of a listed module outside the batch that reports the address on the interface;
    // empty for none.
    QString OtherUserOf(const CDeviceSocket* socket, uint32_t hostOrderIp) const;
    QColor TextColor(uintptr_t row) const override;
    QString ToolTip(uintptr_t row) const override;

    std::vector<BatchModule> m_modules;
    ListedModules m_listed;
    std::vector<QString> m_usedBy;  // per module: who reports its new address already
    bool m_bFirstNumberValid = true;
    IHistoryWriter* m_history = nullptr;
};
