#include "platform/dialog/message_box.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

#include "platform/dialog/dialog_logging.h"
#include "platform/dialog/dialog_template.h"
#include "platform/dialog/window_owner.h"

QString AfxGetAppName() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

int AfxMessageBox(const QString& text) {
    qCDebug(lcDialog).noquote() << "message box:" << text;
    QMessageBox box(QMessageBox::Warning, AfxGetAppName(), text, QMessageBox::Ok);
    TakeSafeOwner(&box);
    box.exec();
    return IDOK;
}
