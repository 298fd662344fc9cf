#include "ui/update_questions.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

#include "firmware/codec/applicable_model.h"
#include "platform/dialog/message_box.h"
#include "platform/dialog/window_owner.h"
#include "platform/text/code_page.h"
#include "ui/device_row_text.h"
#include "ui/shared_pointers.h"
#include "ui/update_dlg.h"

bool AskYesNo(const QString& text) {
    QMessageBox box(QMessageBox::Question, AfxGetAppName(), text,
                    QMessageBox::Yes | QMessageBox::No);
    box.button(QMessageBox::Yes)->setText(QCoreApplication::translate("UpdateQuestions", "是"));
    box.button(QMessageBox::No)->setText(QCoreApplication::translate("UpdateQuestions", "否"));
    box.setDefaultButton(QMessageBox::No);
    TakeSafeOwner(&box);
    return box.exec() == QMessageBox::Yes;
}

bool MayEndWhileUpdating() {
    const size_t active = g_pUpdateDlg != nullptr ? g_pUpdateDlg->m_job.ActiveCount() : 0;
    if (active == 0) {
        return true;
    }
    if (!AskYesNo(QCoreApplication::translate("UpdateQuestions",
                                              "有 %1 个设备正在升级固件，确定要退出吗？")
                      .arg(active))) {
        return false;
    }
    // Written down as paused, not left to read as interrupted: a resume finishes it.
    g_pUpdateDlg->PauseBeforeEnding();
    return true;
}

bool MaySendImageTo(const DeviceInfo_tag& record) {
    if (g_pFirmwareImage == nullptr || ImageFitsModel(*g_pFirmwareImage, record.model)) {
        return true;
    }
    const auto model = g_pFirmwareImage->Payload(g_pFirmwareImage->applicableModel);
    const auto end = std::find(model.begin(), model.end(), uint8_t{0});
    const QString imageModel = FromCodePage936(std::span(
        reinterpret_cast<const char*>(model.data()), static_cast<size_t>(end - model.begin())));
    return AskYesNo(QCoreApplication::translate(
                        "UpdateQuestions", "模块型号 %1 与固件适用型号 %2 不符，确定要更新固件吗？")
                        .arg(ModelText(record), imageModel));
}
