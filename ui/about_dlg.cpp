#include "ui/about_dlg.h"

#include "res/application_icon.h"
#include "res/dialog_templates.h"

namespace {
// The template's icon control reads the icon from the resources, so they are registered first.
const DialogTemplate& AboutTemplateWithIcon() {
    ApplicationIcon();
    return kAboutTemplate;
}
}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : CDialog(AboutTemplateWithIcon(), parent) {
    setWindowIcon(ApplicationIcon());
}
