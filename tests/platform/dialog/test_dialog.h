#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "platform/dialog/data_exchange.h"
#include "platform/dialog/dialog.h"

// A small dialog with one control of each kind the framework builds.
enum TestControl {
    kFirstRadio = 10,
    kSecondRadio = 11,
    kNameEdit = 20,
    kAddressField = 30,
    kApplyButton = 40,
    kCornerPane = 50,
    kList = 60,
    kRightButton = 70,
    kBottomPane = 80,
};

extern const DialogTemplate kTestTemplate;           // fixed size
extern const DialogTemplate kResizableTestTemplate;  // same controls, resizable, with a menu

class TestDialog : public CDialog {
    Q_OBJECT
public:
    explicit TestDialog(const DialogTemplate& dialogTemplate = kTestTemplate)
        : CDialog(dialogTemplate) {}

    int m_nMode = 0;
    uint32_t m_dwAddress = 0;
    QString m_strName;
    std::vector<unsigned> m_commands;
    int m_nApplyClicks = 0;

    using CDialog::OnInitDialog;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnSysCommand(unsigned command) override { m_commands.push_back(command); }
};
