#include "ui/list_export.h"

#include <QCoreApplication>
#include <QSaveFile>

#include "platform/dialog/list_control.h"
#include "platform/dialog/list_text.h"
#include "platform/dialog/message_box.h"
#include "ui/export_path.h"

void ExportShownRows(const CListCtrl& list, const QString& title, const QString& what,
                     const std::vector<ConstantColumn>& constants) {
    const QString path = ChooseExportPath(title, what);
    if (path.isEmpty()) {
        return;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(RowsAsCsv(list, list.ShownItems(), constants)) < 0 || !file.commit()) {
        AfxMessageBox(QCoreApplication::translate("ListExport", "无法写入文件 %1").arg(path));
    }
}
