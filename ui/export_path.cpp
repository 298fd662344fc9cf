#include "ui/export_path.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

#include "platform/dialog/window_owner.h"

QString SuggestedExportName(const QDateTime& now) {
    return QStringLiteral("设备列表_%1.csv").arg(now.toString(QStringLiteral("yyyyMMdd_HHmmss")));
}

QString ChooseExportPath() {
    QFileDialog dialog(nullptr, QStringLiteral("导出列表"));
    TakeSafeOwner(&dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("CSV 文件 (*.csv)"));
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    dialog.selectFile(SuggestedExportName(QDateTime::currentDateTime()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}
