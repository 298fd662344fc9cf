#include <gtest/gtest.h>

#include <cstring>

#include "protocol/codec/device_info_text.h"
#include "tests/protocol/device_socket_fixture.h"
#include "tools/cli/settings_request.h"

namespace {

DeviceInfo_tag Found() {
    return SampleDevice(3);  // fixed address, name "Dev_3"
}

TEST(ApplySettings, DhcpSendsZeroAddressesAndKeepsTheName) {
    SettingsRequest request;
    request.dhcp = true;
    SettingsFaults faults;
    const auto record = ApplySettings(Found(), request, faults);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->ipMode, 0);
    EXPECT_EQ(record->ip, 0u);
    EXPECT_EQ(record->mask, 0u);
    EXPECT_EQ(record->gateway, 0u);
    EXPECT_EQ(record->name, Found().name);
    EXPECT_EQ(record->mac, Found().mac);
    EXPECT_EQ(record->extInfo, Found().extInfo);
}

TEST(ApplySettings, AFixedAddressTakesTheGivenFieldsAndKeepsTheOthers) {
    DeviceInfo_tag dhcpDevice = Found();
    dhcpDevice.ipMode = 0;
    SettingsRequest request;
    ParseIp("192.168.1.200", request.ip.emplace());
    request.name = "New_1";
    SettingsFaults faults;
    const auto record = ApplySettings(dhcpDevice, request, faults);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->ipMode, 1);
    EXPECT_EQ(FormatIp(record->ip), "192.168.1.200");
    EXPECT_EQ(record->mask, dhcpDevice.mask);
    EXPECT_EQ(record->gateway, dhcpDevice.gateway);
    EXPECT_EQ(TextField(record->name), "New_1");
    EXPECT_TRUE(std::all_of(record->name.begin() + 5, record->name.end(), [](uint8_t b) {
        return b == 0;
    })) << "the name's bytes are zeroed before it is copied";
}

TEST(ApplySettings, RefusesWhatTheDialogRefusesAndSaysWhichValueIsAtFault) {
    struct Case {
        const char* what;
        uint8_t deviceMode;
        const char* deviceName;
        std::optional<std::string> name;
        bool dhcp;
        bool modeNotSettable;
        ModuleNameFault nameFault;
        bool nameIsCurrent;
    };
    const Case cases[] = {
        {"received name with a hyphen, left alone", 1, "DEV-01", std::nullopt, true, false,
         ModuleNameFault::kIllegalCharacter, true},
        {"new name too long", 1, "Dev", "abcdefghijklmnopq", false, false,
         ModuleNameFault::kTooLong, false},
        {"mode 2 with neither mode chosen", 2, "Dev", std::nullopt, false, true,
         ModuleNameFault::kNone, true},
        {"mode 2 and a bad name, both told", 2, "DEV-01", std::nullopt, false, true,
         ModuleNameFault::kIllegalCharacter, true},
    };
    for (const Case& c : cases) {
        DeviceInfo_tag device = Found();
        device.ipMode = c.deviceMode;
        device.name.fill(0);
        std::copy(c.deviceName, c.deviceName + std::strlen(c.deviceName), device.name.begin());
        SettingsRequest request;
        request.dhcp = c.dhcp;
        request.name = c.name;
        SettingsFaults faults;
        EXPECT_FALSE(ApplySettings(device, request, faults)) << c.what;
        EXPECT_EQ(faults.modeNotSettable, c.modeNotSettable) << c.what;
        EXPECT_EQ(faults.name, c.nameFault) << c.what;
        if (c.nameFault != ModuleNameFault::kNone) {
            EXPECT_EQ(faults.nameIsCurrent, c.nameIsCurrent) << c.what;
        }
    }
    // Mode 2 is mended by either choice of mode.
    DeviceInfo_tag device = Found();
    device.ipMode = 2;
    SettingsRequest request;
    request.dhcp = true;
    SettingsFaults faults;
    EXPECT_TRUE(ApplySettings(device, request, faults));
    request = {};
    ParseIp("10.0.0.9", request.ip.emplace());
    EXPECT_TRUE(ApplySettings(device, request, faults));
}

TEST(ShowsSettings, ComparesModeNameAndForAFixedAddressTheAddresses) {
    SettingsRequest request;
    request.dhcp = true;
    SettingsFaults faults;
    const DeviceInfo_tag sentDhcp = *ApplySettings(Found(), request, faults);
    DeviceInfo_tag leased = sentDhcp;
    leased.ip = inet_addr("10.0.0.77");  // the DHCP server's choice
    EXPECT_TRUE(ShowsSettings(leased, sentDhcp));

    const DeviceInfo_tag sentFixed = Found();
    DeviceInfo_tag other = sentFixed;
    other.gateway = 0;
    EXPECT_TRUE(ShowsSettings(sentFixed, sentFixed));
    EXPECT_FALSE(ShowsSettings(other, sentFixed));
    other = sentFixed;
    other.name[0] = 'X';
    EXPECT_FALSE(ShowsSettings(other, sentFixed));
    EXPECT_FALSE(ShowsSettings(leased, sentFixed));
}

}  // namespace
