#include <gtest/gtest.h>

#include <QLineEdit>
#include <QRadioButton>

#include "platform/dialog/ip_address_field.h"
#include "tests/platform/dialog/test_dialog.h"
#include "tests/support/modal_helpers.h"

namespace {

class DataExchange : public testing::Test {
protected:
    void SetUp() override {
        dialog.show();
        dialog.activateWindow();
    }
    QRadioButton* Radio(int id) { return dialog.GetDlgItem<QRadioButton>(id); }
    QLineEdit* Name() { return dialog.GetDlgItem<QLineEdit>(kNameEdit); }
    CIPAddressCtrl* Address() { return dialog.GetDlgItem<CIPAddressCtrl>(kAddressField); }

    TestDialog dialog;
};

struct RadioCase {
    int mode;
    bool first;
    bool second;
};

class RadioLoad : public DataExchange, public testing::WithParamInterface<RadioCase> {};

TEST_P(RadioLoad, ChecksTheButtonWhoseIndexIsTheValueAndClearsTheRest) {
    Radio(kSecondRadio)->setChecked(true);  // whatever was checked before is cleared
    dialog.m_nMode = GetParam().mode;
    ASSERT_TRUE(dialog.UpdateData(false));
    EXPECT_EQ(Radio(kFirstRadio)->isChecked(), GetParam().first);
    EXPECT_EQ(Radio(kSecondRadio)->isChecked(), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Modes, RadioLoad,
                         testing::Values(RadioCase{0, true, false}, RadioCase{1, false, true},
                                         RadioCase{2, false, false}, RadioCase{-1, false, false}));

TEST_F(DataExchange, SavingReadsTheCheckedRadioIndex) {
    dialog.m_nMode = 1;
    dialog.UpdateData(false);
    ASSERT_TRUE(dialog.UpdateData(true));
    EXPECT_EQ(dialog.m_nMode, 1);
    // The buttons stay exclusive after a load lifted that for a moment.
    Radio(kFirstRadio)->click();
    EXPECT_FALSE(Radio(kSecondRadio)->isChecked());
    ASSERT_TRUE(dialog.UpdateData(true));
    EXPECT_EQ(dialog.m_nMode, 0);
}

TEST_F(DataExchange, NoRadioCheckedFailsTheRangeAndStopsTheExchangeThere) {
    dialog.m_nMode = 7;
    dialog.UpdateData(false);
    Name()->setText(QStringLiteral("new"));
    MessageBoxRecorder boxes;
    EXPECT_FALSE(dialog.UpdateData(true));
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("请输入一个 0 至 1 之间的整数。")});
    EXPECT_EQ(dialog.m_nMode, -1);
    EXPECT_TRUE(dialog.m_strName.isEmpty()) << "fields after the failure are not read";
    EXPECT_EQ(dialog.focusWidget(), Radio(kFirstRadio));
}

TEST_F(DataExchange, TooLongTextFailsWithTheLimitAndSelectsTheField) {
    dialog.UpdateData(false);
    EXPECT_EQ(Name()->maxLength(), 5) << "loading sets the field's limit";
    Name()->setMaxLength(100);
    Name()->setText(QStringLiteral("abcdef"));
    MessageBoxRecorder boxes;
    EXPECT_FALSE(dialog.UpdateData(true));
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("输入的字符请不要多于 5 个。")});
    EXPECT_EQ(dialog.focusWidget(), Name());
    EXPECT_EQ(Name()->selectedText(), QStringLiteral("abcdef"));
}

TEST_F(DataExchange, TextAndAddressMoveBothWays) {
    dialog.m_strName = QStringLiteral("ab");
    dialog.m_dwAddress = 0x0A000005;
    dialog.UpdateData(false);
    EXPECT_EQ(Name()->text(), QStringLiteral("ab"));
    EXPECT_EQ(Address()->Field(0)->text(), QStringLiteral("10"));
    EXPECT_EQ(Address()->Field(3)->text(), QStringLiteral("5"));
    Name()->setText(QStringLiteral("xyz"));
    Address()->ClearAddress();
    ASSERT_TRUE(dialog.UpdateData(true));
    EXPECT_EQ(dialog.m_strName, QStringLiteral("xyz"));
    EXPECT_EQ(dialog.m_dwAddress, 0u);
}

}  // namespace
