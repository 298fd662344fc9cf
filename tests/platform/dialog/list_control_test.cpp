#include <gtest/gtest.h>

#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <vector>

#include "platform/dialog/list_control.h"

namespace {

class ReportList : public testing::Test {
protected:
    void SetUp() override {
        list.InsertColumn(0, QStringLiteral("#"), LVCFMT_CENTER, 50);
        list.InsertColumn(1, QStringLiteral("name"), LVCFMT_LEFT, 130);
        list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
        list.resize(400, 300);
    }
    void AddRows(int count) {
        for (int i = 0; i < count; ++i) {
            list.InsertItem(i, QString::number(i + 1));
            list.SetItemData(i, static_cast<uintptr_t>(i));
        }
    }
    void ClickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers,
                          list.visualRect(list.model()->index(row, 1)).center());
    }

    CListCtrl list;
};

TEST_F(ReportList, ColumnsCarryHeaderWidthAndAlignment) {
    const QAbstractItemModel* model = list.model();
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("name"));
    EXPECT_EQ(list.columnWidth(0), 50);
    EXPECT_EQ(list.columnWidth(1), 130);
    AddRows(1);
    const auto alignment = [&](int column) {
        return model->index(0, column).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
               Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(alignment(0), Qt::AlignHCenter);
    EXPECT_EQ(alignment(1), Qt::AlignLeft);
}

TEST_F(ReportList, RowsGoInAtTheirIndexWithTextsAndItemData) {
    AddRows(2);
    EXPECT_EQ(list.InsertItem(1, QStringLiteral("mid")), 1);
    list.SetItemText(1, 1, QStringLiteral("between"));
    list.SetItemData(1, 42);
    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetItemText(0, 0), QStringLiteral("1"));
    EXPECT_EQ(list.GetItemText(1, 0), QStringLiteral("mid"));
    EXPECT_EQ(list.GetItemText(1, 1), QStringLiteral("between"));
    EXPECT_EQ(list.GetItemText(2, 0), QStringLiteral("2"));
    EXPECT_EQ(list.GetItemData(1), 42u);
    EXPECT_EQ(list.GetItemData(2), 1u);
    EXPECT_FALSE(list.SetItemText(3, 0, QStringLiteral("none")));
    EXPECT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(list.GetItemCount(), 0);
}

TEST_F(ReportList, FullRowsWithGridLinesAndSeveralSelectable) {
    EXPECT_TRUE(list.showGrid());
    EXPECT_EQ(list.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(list.selectionMode(), QAbstractItemView::ExtendedSelection);
    list.show();
    AddRows(4);
    ClickRow(1);
    ClickRow(3, Qt::ControlModifier);
    EXPECT_EQ(list.GetSelectedRows(), (std::vector<int>{1, 3}));
    EXPECT_EQ(list.GetSelectedCount(), 2);
}

TEST_F(ReportList, HeaderClicksNeitherSortNorSelect) {
    list.show();
    AddRows(3);
    list.SetItemText(0, 1, QStringLiteral("c"));
    list.SetItemText(2, 1, QStringLiteral("a"));
    QHeaderView* header = list.horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(1) + 10, header->height() / 2));
    EXPECT_FALSE(list.isSortingEnabled());
    EXPECT_EQ(list.GetItemText(0, 1), QStringLiteral("c"));
    EXPECT_EQ(list.GetSelectedCount(), 0);
}

TEST_F(ReportList, DoubleClickReportsTheRowUnderThePointer) {
    list.show();
    AddRows(3);
    QSignalSpy doubleClicks(&list, &CListCtrl::itemDoubleClicked);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier,
                       list.visualRect(list.model()->index(2, 0)).center());
    ASSERT_EQ(doubleClicks.size(), 1);
    EXPECT_EQ(doubleClicks[0][0].toInt(), 2);
}

TEST_F(ReportList, OnlyTheLeftButtonMakesADoubleClick) {
    list.show();
    AddRows(3);
    QSignalSpy doubleClicks(&list, &CListCtrl::itemDoubleClicked);
    for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        QTest::mouseDClick(list.viewport(), button, Qt::NoModifier,
                           list.visualRect(list.model()->index(1, 0)).center());
    }
    EXPECT_EQ(doubleClicks.size(), 0);
}

}  // namespace

// Rows are kept in UTF-8, ASCII ones in a byte a character: every text reads back as it went in,
// and filters and sorts alike whatever its characters.
TEST_F(ReportList, TextsOfAnyScriptReadBackFilterAndSortAsGiven) {
    const QStringList names = {QStringLiteral("module_b"), QStringLiteral("ÉCOLE"),
                               QStringLiteral("模块名称"), QStringLiteral("Module_A"),
                               QStringLiteral("école 2")};
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        list.InsertItem(i, QString::number(i + 1));
        list.SetItemText(i, 1, names[i]);
    }
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        EXPECT_EQ(list.GetItemText(i, 1), names[i]);
    }
    const struct {
        QString filter;
        std::vector<int> shown;
    } filters[] = {
        {QStringLiteral("MODULE_"), {0, 3}},
        {QStringLiteral("école"), {1, 4}},
        {QStringLiteral("块名"), {2}},
        {QStringLiteral("5"), {4}},
    };
    for (const auto& [filter, shown] : filters) {
        list.SetFilterText(filter);
        EXPECT_EQ(list.ShownItems(), shown) << filter.toStdString();
    }
    list.SetFilterText({});
    list.SortItems(1, Qt::AscendingOrder);
    std::vector<int> expected = {0, 1, 2, 3, 4};
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
        return names[a].compare(names[b], Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(list.ShownItems(), expected);
}
