#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "platform/dialog/ip_address_field.h"

namespace {

void Fill(CIPAddressCtrl& field, std::initializer_list<const char*> octets) {
    int i = 0;
    for (const char* octet : octets) {
        field.Field(i++)->setText(QString::fromLatin1(octet));
    }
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

TEST(IpAddressField, TypingDigitsFillsTheOctetsAndCapsAt255) {
    CIPAddressCtrl field;
    field.show();
    field.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&field));
    field.Field(0)->setFocus();
    // Each key goes to whichever octet has the focus by then, as typing does.
    for (const QChar key : QStringLiteral("10.0.0.5")) {
        QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
    }
    uint32_t value = 0;
    field.GetAddress(value);
    EXPECT_EQ(value, 0x0A000005u);
    field.Field(1)->setFocus();
    field.Field(1)->clear();
    QTest::keyClicks(field.Field(1), QStringLiteral("999"));
    EXPECT_EQ(field.Field(1)->text(), QStringLiteral("255"));
    EXPECT_EQ(QApplication::focusWidget(), field.Field(2)) << "a third digit moves on";
    QTest::keyClicks(field.Field(2), QStringLiteral("x"));
    EXPECT_EQ(field.Field(2)->text(), QStringLiteral("0")) << "letters are refused";
}

}  // namespace
