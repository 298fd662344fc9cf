#include "tools/devsim/module_identity.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

std::string Text(const std::array<uint8_t, 17>& field) {
    return std::string(reinterpret_cast<const char*>(field.data()));
}

TEST(ModuleIdentity, EveryModuleOfARunDiffers) {
    constexpr uint32_t kCount = 70000;  // past 2^16, where the version alone would repeat
    std::set<std::array<uint8_t, 6>> macs;
    std::set<std::string> names;
    std::set<std::string> models;
    std::set<uint32_t> addresses;
    std::set<std::array<uint8_t, 3>> versions;
    for (uint32_t i = 0; i < kCount; ++i) {
        const DeviceInfo_tag module = MakeModule(i, 7);
        macs.insert(module.mac);
        names.insert(Text(module.name));
        models.insert(Text(module.model));
        addresses.insert(module.ip);
        versions.insert(module.version);
    }
    EXPECT_EQ(macs.size(), kCount);
    EXPECT_EQ(names.size(), kCount);
    EXPECT_EQ(models.size(), kCount);
    EXPECT_EQ(addresses.size(), kCount);
    EXPECT_EQ(versions.size(), kCount);
}

TEST(ModuleIdentity, RunsWithOtherSeedsHaveOtherMacsAndNames) {
    const DeviceInfo_tag a = MakeModule(3, 1);
    const DeviceInfo_tag b = MakeModule(3, 2);
    EXPECT_NE(a.mac, b.mac);
    EXPECT_NE(a.name, b.name);
    EXPECT_EQ(MakeModule(3, 1), a) << "the same index and seed always give the same module";
}

TEST(ModuleIdentity, FieldsAreWhatADeviceCouldReport) {
    for (const uint32_t index : {0u, 1u, 2u, 16777215u}) {
        const DeviceInfo_tag module = MakeModule(index, 0xBEEF);
        EXPECT_EQ(module.mac[0] & 0x03, 0x02) << "locally administered, not multicast";
        EXPECT_EQ(module.name[16], 0);
        EXPECT_EQ(module.model[16], 0);
        // The name passes the settings dialog's check, so it can be sent back unchanged.
        for (const char c : Text(module.name)) {
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '_')
                << Text(module.name);
        }
        EXPECT_EQ(Text(module.model).rfind("\xC4\xA3\xBF\xE9", 0), 0u) << "starts with GBK text";
        EXPECT_EQ(module.ipMode, index % 3);
    }
    EXPECT_EQ(Text(MakeModule(16777215, 0xBEEF).name), "ModBEEF_16777216");
}

}  // namespace
