#include <QHeaderView>
#include <QPushButton>
#include <QScreen>

#include "platform/dialog/list_control.h"
#include "res/dialog_templates.h"
#include "tests/ui/main_window/main_window_fixture.h"

namespace {

struct Placement {
    int id;
    const char* text;
    QRect dialogUnits;
};

const Placement kControls[] = {
    {IDC_BTN_START_SCAN, "开始扫描", {2, 6, 50, 14}},
    {IDC_BTN_STOP_SCAN, "停止扫描", {60, 6, 50, 14}},
    {IDC_BTN_REFRESH, "刷新", {116, 6, 50, 14}},
    {IDC_BTN_FIRMWARE_SERVICE, "固件更新服务", {358, 6, 55, 14}},
    {IDC_LIST_DEVICES, nullptr, {2, 22, 411, 142}},
    {IDC_CHK_AUTO_SCAN, nullptr, {172, 8, 46, 10}},
    {IDC_EDIT_FILTER, nullptr, {222, 6, 46, 14}},
    {IDC_STC_SHOWN, nullptr, {272, 9, 82, 9}},
    {IDC_STC_SERVICE, nullptr, {2, 165, 127, 9}},
    {IDC_STC_SELECTED, nullptr, {131, 165, 50, 9}},
    {IDC_STC_SILENT, nullptr, {183, 165, 50, 9}},
    {IDC_STC_SCAN, nullptr, {235, 165, 73, 9}},
    {IDC_STC_FOUND, nullptr, {310, 165, 103, 9}},
};

struct ColumnCase {
    const char* header;
    int width;
    Qt::Alignment alignment;
};

const ColumnCase kColumns[] = {
    {"#", 50, Qt::AlignHCenter},         {"模块名", 130, Qt::AlignLeft},
    {"模块MAC", 150, Qt::AlignHCenter},  {"型号", 100, Qt::AlignHCenter},
    {"软件版本", 100, Qt::AlignHCenter}, {"IP地址", 150, Qt::AlignHCenter},
    {"子网掩码", 150, Qt::AlignHCenter}, {"默认网关", 150, Qt::AlignHCenter},
    {"DHCP", 120, Qt::AlignHCenter},     {"接口", 100, Qt::AlignHCenter},
};

QSize TemplateSize(const CMainWnd& window) {
    return window.DialogUnitsToPixels(QRect(0, 0, 417, 176)).size();
}

QRect Initial(const CMainWnd& window, int id) {
    for (const Placement& placement : kControls) {
        if (placement.id == id) {
            return window.DialogUnitsToPixels(placement.dialogUnits);
        }
    }
    return {};
}

TEST_F(MainWindowTest, HasTheTitleIconControlsAndTextsOfItsTemplate) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("网络模块搜索与编程"));
    EXPECT_FALSE(window->windowIcon().isNull());
    EXPECT_EQ(window->windowType(), Qt::Window) << "a taskbar button of its own";
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMinMaxButtonsHint);
    EXPECT_EQ(window->font().pointSize(), 12);
    window->resize(TemplateSize(*window));
    for (const Placement& placement : kControls) {
        QWidget* control = window->GetDlgItem(placement.id);
        ASSERT_NE(control, nullptr) << placement.id;
        EXPECT_EQ(control->geometry(), Initial(*window, placement.id)) << placement.id;
        if (placement.text) {
            EXPECT_EQ(qobject_cast<QPushButton*>(control)->text(),
                      QString::fromUtf8(placement.text));
        }
    }
    for (int id :
         {IDC_STC_SERVICE, IDC_STC_SELECTED, IDC_STC_SILENT, IDC_STC_SCAN, IDC_STC_FOUND}) {
        EXPECT_EQ(window->GetDlgItem<QLabel>(id)->frameShadow(), QFrame::Sunken) << id;
    }
}

TEST_F(MainWindowTest, ListHasTenColumnsWithTheirHeadersWidthsAndAlignments) {
    CListCtrl* list = window->m_list;
    ASSERT_EQ(list->model()->columnCount(), 10);
    for (int column = 0; column < 10; ++column) {
        const ColumnCase& expected = kColumns[column];
        const QAbstractItemModel* model = list->model();
        EXPECT_EQ(model->headerData(column, Qt::Horizontal).toString(),
                  QString::fromUtf8(expected.header));
        EXPECT_EQ(list->columnWidth(column), expected.width) << column;
        const auto alignment =
            model->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>();
        EXPECT_EQ(alignment & Qt::AlignHorizontal_Mask, expected.alignment) << column;
    }
    EXPECT_EQ(list->GetExtendedStyle(), unsigned{LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES});
    EXPECT_TRUE(list->horizontalHeader()->sectionsClickable()) << "headers sort";
}

// Every column in view when the screen has room for them, otherwise as wide as the screen.
TEST_F(MainWindowTest, FirstWindowShowsEveryColumnAsFarAsTheScreenAllows) {
    int columns = 0;
    for (const ColumnCase& column : kColumns) {
        columns += column.width;
    }
    const int screen = window->screen()->availableGeometry().width();
    const int frame = window->frameGeometry().width() - window->width();
    if (window->m_list->viewport()->width() >= columns) {
        EXPECT_LE(window->width(), screen);
        EXPECT_LT(window->m_list->viewport()->width(), columns + 40) << "not needlessly wide";
    } else {
        // The frame is known only once the window is up; the width counts without it.
        EXPECT_LE(std::abs(window->frameGeometry().width() - screen), frame);
    }
    EXPECT_EQ(window->height(), TemplateSize(*window).height());
}

TEST_F(MainWindowTest, ResizingKeepsTheFirmwareButtonRightTheListFillingAndThePanesAtTheBottom) {
    window->resize(TemplateSize(*window));
    const QSize initial = window->size();
    window->resize(initial + QSize(240, 130));
    ASSERT_EQ(window->size(), initial + QSize(240, 130));
    const auto now = [&](int id) { return window->GetDlgItem(id)->geometry(); };
    for (int id : {IDC_BTN_START_SCAN, IDC_BTN_STOP_SCAN, IDC_BTN_REFRESH}) {
        EXPECT_EQ(now(id), Initial(*window, id));
    }
    EXPECT_EQ(now(IDC_BTN_FIRMWARE_SERVICE),
              Initial(*window, IDC_BTN_FIRMWARE_SERVICE).translated(240, 0));
    EXPECT_EQ(now(IDC_LIST_DEVICES), Initial(*window, IDC_LIST_DEVICES).adjusted(0, 0, 240, 130));
    EXPECT_EQ(now(IDC_STC_SERVICE),
              Initial(*window, IDC_STC_SERVICE).translated(0, 130).adjusted(0, 0, 240, 0));
    EXPECT_EQ(now(IDC_STC_SCAN), Initial(*window, IDC_STC_SCAN).translated(240, 130));
    EXPECT_EQ(now(IDC_STC_FOUND), Initial(*window, IDC_STC_FOUND).translated(240, 130));
    // The panes share the bottom line, below the list, with the found count at the right edge.
    EXPECT_EQ(now(IDC_STC_SCAN).top(), now(IDC_STC_SERVICE).top());
    EXPECT_GT(now(IDC_STC_SERVICE).top(), now(IDC_LIST_DEVICES).bottom());
    EXPECT_EQ(window->width() - now(IDC_STC_FOUND).right(),
              initial.width() - Initial(*window, IDC_STC_FOUND).right());
}

TEST_F(MainWindowTest, HeightStopsAt200PixelsWhileTheWidthHasNoLimit) {
    window->resize(window->width(), 120);
    EXPECT_EQ(window->frameGeometry().height(), 200);
    window->resize(60, 400);
    EXPECT_EQ(window->width(), 60);
    EXPECT_EQ(window->height(), 400);
}

}  // namespace
