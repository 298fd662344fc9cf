#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>

#include "platform/dialog/qt_translations.h"

namespace {

// The program installs the toolkit's Chinese texts at start; standard buttons then speak Chinese.
TEST(ToolkitTranslations, StandardButtonsAreChinese) {
    LoadToolkitTranslations();
    QMessageBox box(QMessageBox::Warning, QStringLiteral("vemo"), QStringLiteral("text"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
}

}  // namespace
