#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include "platform/dialog/ip_address_field.h"
#include "tests/support/modal_helpers.h"

namespace {

void Fill(CIPAddressCtrl& field, std::initializer_list<const char*> octets) {
    int i = 0;
    for (const char* octet : octets) {
        field.Field(i++)->setText(QString::fromLatin1(octet));
    }
}

uint32_t AddressOf(const CIPAddressCtrl& field) {
    uint32_t value = 0;
    field.GetAddress(value);
    return value;
}

TEST(IpAddressField, ValueHasTheFirstOctetInItsHighByte) {
    CIPAddressCtrl field;
    Fill(field, {"192", "168", "1", "200"});
    uint32_t value = 0;
    EXPECT_EQ(field.GetAddress(value), 4);
    EXPECT_EQ(value, 0xC0A801C8u);
}

TEST(IpAddressField, BlankFieldsReadAsZero) {
    CIPAddressCtrl field;
    Fill(field, {"10", "", "", "7"});
    uint32_t value = 0xFFFFFFFF;
    EXPECT_EQ(field.GetAddress(value), 2);
    EXPECT_EQ(value, 0x0A000007u);
    field.ClearAddress();
    EXPECT_EQ(field.GetAddress(value), 0);
    EXPECT_EQ(value, 0u);
}

TEST(IpAddressField, SetAddressShowsEachOctet) {
    CIPAddressCtrl field;
    field.SetAddress(0xFFFFFF00);
    EXPECT_EQ(field.Field(0)->text(), QStringLiteral("255"));
    EXPECT_EQ(field.Field(3)->text(), QStringLiteral("0"));
}

// A shown, focused field that takes keys as the keyboard gives them: each to whichever octet has
// the focus by then.
class TypedAddress : public testing::Test {
protected:
    void SetUp() override {
        field.show();
        field.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&field));
        field.Field(0)->setFocus();
    }
    void TearDown() override { CancelPendingWatchers(); }

    // '<' stands for Backspace, '^' for Ctrl+V.
    void Type(const char* keys) {
        for (const char* key = keys; *key; ++key) {
            QWidget* target = QApplication::focusWidget();
            if (*key == '<') {
                QTest::keyClick(target, Qt::Key_Backspace);
            } else if (*key == '^') {
                QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
            } else {
                QTest::keyClick(target, *key);
            }
        }
    }
    int FocusedOctet() const {
        for (int octet = 0; octet < 4; ++octet) {
            if (QApplication::focusWidget() == field.Field(octet)) {
                return octet;
            }
        }
        return -1;
    }

    CIPAddressCtrl field;
};

struct TypingCase {
    const char* keys;
    uint32_t address;
};

// Octets of one, two and three digits in every position, typed as people write them.
const TypingCase kTyping[] = {
    {"192.168.1.200", 0xC0A801C8},   {"198.18.0.200", 0xC6120000 | 200},
    {"10.0.0.5", 0x0A000005},        {"1.2.3.4", 0x01020304},
    {"255.255.255.0", 0xFFFFFF00},   {"200.1.20.3", 0xC8011403},
    {"12.123.1.12", 0x0C7B010C},     {"100.200.10.1", 0x64C80A01},
    {"192168001200", 0xC0A801C8},     // three digits move on by themselves
    {"1..2.3.4", 0x01020304},         // a '.' in an empty octet stays there
    {"10.20<<<5.7.8.9", 0x69070809},  // Backspace in the empty octet goes back to "10"
    {"x1.2y.3.4", 0x01020304},        // letters are refused
};

TEST_F(TypedAddress, GivesExactlyTheAddressTyped) {
    for (const TypingCase& typing : kTyping) {
        field.ClearAddress();
        field.Field(0)->setFocus();
        Type(typing.keys);
        EXPECT_EQ(AddressOf(field), typing.address) << typing.keys;
    }
}

TEST_F(TypedAddress, ADotRightAfterMovingOnByItselfStaysInTheNextOctet) {
    Type("192");
    EXPECT_EQ(FocusedOctet(), 1);
    Type(".");
    EXPECT_EQ(FocusedOctet(), 1);
    Type("5.");
    EXPECT_EQ(FocusedOctet(), 2) << "a '.' in an octet with digits moves on";
}

struct PasteCase {
    const char* clipboard;
    int octet;
    uint32_t address;  // the field holds 1.2.3.4 before the paste
};

const PasteCase kPastes[] = {
    {"192.168.1.200", 0, 0xC0A801C8}, {"192.168.1.200", 2, 0xC0A801C8},
    {" 10.0.0.5\n", 3, 0x0A000005},   {"192.168.1", 1, 0x01020304},
    {"300.1.1.1", 0, 0x01020304},     {"1.2.3.4.5", 0, 0x01020304},
    {"abc", 1, 0x01020304},
};

TEST_F(TypedAddress, PastingADottedAddressIntoAnyOctetFillsAllFour) {
    for (const PasteCase& paste : kPastes) {
        field.SetAddress(0x01020304);
        field.Field(paste.octet)->setFocus();
        QApplication::clipboard()->setText(QString::fromLatin1(paste.clipboard));
        Type("^");
        EXPECT_EQ(AddressOf(field), paste.address) << paste.clipboard << " into " << paste.octet;
    }
}

TEST_F(TypedAddress, AnOctetOver255BecomesItAndTheValidRangeIsShown) {
    MessageBoxRecorder boxes;
    Type("300");
    EXPECT_EQ(field.Field(0)->text(), QStringLiteral("255"));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&field)) << "back from the message";
    EXPECT_EQ(FocusedOctet(), 0);
    ASSERT_EQ(boxes.Texts(), QStringList{OctetRangeMessage(300)});
    EXPECT_TRUE(boxes.Texts().front().contains(QStringLiteral("介于 0 和 255 之间")));
    Type(".1.1.1");
    EXPECT_EQ(AddressOf(field), 0xFF010101u);
}

}  // namespace
