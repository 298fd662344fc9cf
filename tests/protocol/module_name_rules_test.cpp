#include <gtest/gtest.h>

#include "protocol/module_name_rules.h"

namespace {

struct NameCase {
    const char* name;
    ModuleNameFault fault;
};

class ModuleNameRules : public ::testing::TestWithParam<NameCase> {};

TEST_P(ModuleNameRules, AcceptOrRefuseAsTheSettingsDialogDoes) {
    EXPECT_EQ(CheckModuleName(GetParam().name), GetParam().fault) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModuleNameRules,
    ::testing::Values(
        NameCase{"Dev_01", ModuleNameFault::kNone}, NameCase{"A", ModuleNameFault::kNone},
        NameCase{"abcdefghijklmnop", ModuleNameFault::kNone}, NameCase{"", ModuleNameFault::kNone},
        NameCase{"0123456789_AZaz", ModuleNameFault::kNone},
        NameCase{"abcdefghijklmnopq", ModuleNameFault::kTooLong},
        NameCase{"DEV-01", ModuleNameFault::kIllegalCharacter},
        NameCase{"a b", ModuleNameFault::kIllegalCharacter},
        NameCase{"模块", ModuleNameFault::kIllegalCharacter},
        // Sixteen characters of three bytes each are not too long, only illegal.
        NameCase{"模块模块模块模块模块模块模块模块", ModuleNameFault::kIllegalCharacter},
        NameCase{"模块模块模块模块模块模块模块模块模", ModuleNameFault::kTooLong},
        NameCase{"ab\xff", ModuleNameFault::kIllegalCharacter}));

TEST(ModuleNameRules, MessagesAreTheDialogsOwn) {
    EXPECT_EQ(ModuleNameFaultMessage(ModuleNameFault::kTooLong), "输入的字符请不要多于 16 个。");
    EXPECT_EQ(ModuleNameFaultMessage(ModuleNameFault::kIllegalCharacter),
              "模块名包含了非法字符\n可用的字符为：数字(0~9)、字母(a~z,A~Z)、下划线(_)");
    EXPECT_EQ(ModuleNameFaultMessage(ModuleNameFault::kNone), "");
}

}  // namespace
