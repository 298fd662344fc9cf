#include "ui/export_path.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

#include "platform/dialog/window_owner.h"

QString SuggestedExportName(const QString& what, const QDateTime& now) {
    return QStringLiteral("%1_%2.csv").arg(what, now.toString(QStringLiteral("yyyyMMdd_HHmmss")));
}

QString ChooseExportPath(const QString& title, const QString& what) {
    QFileDialog dialog(nullptr, title);
    TakeSafeOwner(&dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QCoreApplication::translate("ExportPath", "CSV 文件 (*.csv)"));
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    dialog.selectFile(SuggestedExportName(what, QDateTime::currentDateTime()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}
