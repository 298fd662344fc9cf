#pragma once

#include "platform/dialog/dialog.h"

// The About box: the icon, the name and version, and an OK button.
class CAboutDlg : public CDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
