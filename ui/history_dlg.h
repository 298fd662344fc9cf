#pragma once

#include "history/history_store.h"
#include "platform/dialog/dialog.h"

class CListCtrl;
class QLabel;

// The user's history, newest entry first: what the window and vemo-cli sent to which module and
// how updates ended. It only reads; "关闭" closes it.
class CHistoryDlg : public CDialog {
    Q_OBJECT
public:
    explicit CHistoryDlg(CHistoryStore& history, QWidget* parent = nullptr);

    bool OnInitDialog() override;

    CListCtrl* m_list = nullptr;
    QLabel* m_stcSummary = nullptr;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    CHistoryStore& m_history;
};
