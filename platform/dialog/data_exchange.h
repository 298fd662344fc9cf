#pragma once

#include <QString>
#include <cstdint>

#include "platform/dialog/dialog.h"

class QPushButton;
class QWidget;

// One exchange between a dialog's controls and its members. The first failed validation shows
// its message, puts the focus on the failing control and marks the exchange failed; every helper
// called after that does nothing, so the exchange stops there.
class CDataExchange {
public:
    CDataExchange(CDialog* dialog, bool saveAndValidate)
        : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}

    QWidget* PrepareCtrl(int id);  // the control the next validation refers to
    void Fail();
    bool Failed() const { return m_bFailed; }

    CDialog* const m_pDlgWnd;
    const bool m_bSaveAndValidate;
    QWidget* m_lastControl = nullptr;

private:
    bool m_bFailed = false;
};

// Selected radio button of the group starting at id: its index, or -1 when none is checked.
// A check box: checked or not.
void DDX_Check(CDataExchange* dx, int id, bool& value);
void DDX_Radio(CDataExchange* dx, int id, int& value);
// Address as a 32-bit number whose most significant byte is the first octet.
void DDX_IPAddress(CDataExchange* dx, int id, uint32_t& value);
void DDX_Text(CDataExchange* dx, int id, QString& value);
template <typename Widget>
void DDX_Control(CDataExchange* dx, int id, Widget*& control);

void DDV_MinMaxInt(CDataExchange* dx, int value, int minimum, int maximum);
// Refuses longer text when saving; otherwise limits the last edit control to that many.
void DDV_MaxChars(CDataExchange* dx, const QString& value, int maximum);

// The framework's standard validation texts.
QString MinMaxIntMessage(int minimum, int maximum);
QString MaxCharsMessage(int maximum);

template <typename Widget>
void DDX_Control(CDataExchange* dx, int id, Widget*& control) {
    if (!dx->Failed() && control == nullptr) {
        control = dx->m_pDlgWnd->template GetDlgItem<Widget>(id);
    }
}
