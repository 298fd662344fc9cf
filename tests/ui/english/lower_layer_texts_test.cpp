#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "firmware/codec/firmware_image.h"
#include "firmware/progress_line.h"
#include "platform/text/code_page.h"
#include "tools/testkit/image_builder.h"
#include "ui/language.h"
#include "ui/lower_layer_texts.h"

namespace {

uint32_t Address(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    const uint8_t octets[4] = {a, b, c, d};
    uint32_t ip = 0;
    std::memcpy(&ip, octets, sizeof ip);
    return ip;
}

// Texts the lower layers write in Chinese, as an English window shows them; Chinese keeps them.
class LowerLayerTexts : public testing::Test {
protected:
    void TearDown() override { InstallLanguage(Language::Chinese); }
};

TEST_F(LowerLayerTexts, TheUpdateJobsStatusLinesReadInEnglish) {
    ProgressLineBuffer buffer;
    const std::string updating(FormatProgressLine(Address(10, 0, 0, 5), 42, buffer));
    const std::string updated(FormatProgressLine(Address(10, 0, 0, 5), 100, buffer));
    struct Case {
        std::string line;
        const char* english;
    };
    const Case cases[] = {
        {updating, "Module [10.0.0.5] updating 42"},
        {updated, "Module [10.0.0.5] updated"},
        {"固件更新服务已启动", "Firmware service started"},
        {"固件更新服务启动失败", "Firmware service failed to start"},
        {"something else", "something else"},
    };
    for (const Case& c : cases) {
        InstallLanguage(Language::Chinese);
        EXPECT_EQ(ServiceStatusText(c.line), QString::fromStdString(c.line));
        InstallLanguage(Language::English);
        EXPECT_EQ(ServiceStatusText(c.line), QString::fromUtf8(c.english)) << c.line;
    }
}

TEST_F(LowerLayerTexts, AnImagesDescriptionHasEnglishLabels) {
    FirmwareImage_tag image;
    std::string info;
    ASSERT_TRUE(LoadFirmwareImageFromBytes(
        testkit::ValidImage({.firmware = testkit::SampleFirmware(100)}).Build(), image, info));
    const QString decoded = FromCodePage936(std::span<const char>(info.data(), info.size()));
    InstallLanguage(Language::Chinese);
    EXPECT_EQ(ImageInfoText(decoded), decoded);
    InstallLanguage(Language::English);
    const QString english = ImageInfoText(decoded);
    EXPECT_TRUE(english.contains(QStringLiteral("Version:"))) << english.toStdString();
    EXPECT_FALSE(english.contains(QStringLiteral("软件版本:"))) << english.toStdString();
    EXPECT_FALSE(english.contains(QStringLiteral("创建时间:"))) << english.toStdString();
}

TEST_F(LowerLayerTexts, ANameFaultSaysWhatTheRuleSaysInChineseAndHasItsEnglish) {
    for (const ModuleNameFault fault :
         {ModuleNameFault::kTooLong, ModuleNameFault::kIllegalCharacter}) {
        InstallLanguage(Language::Chinese);
        EXPECT_EQ(ModuleNameFaultText(fault),
                  QString::fromStdString(ModuleNameFaultMessage(fault)));
        InstallLanguage(Language::English);
        const QString english = ModuleNameFaultText(fault);
        EXPECT_FALSE(english.isEmpty());
        EXPECT_NE(english, QString::fromStdString(ModuleNameFaultMessage(fault)));
    }
    EXPECT_TRUE(ModuleNameFaultText(ModuleNameFault::kNone).isEmpty());
}

TEST_F(LowerLayerTexts, APlantFilesFaultIsWordedAsTheCommandLineWordsIt) {
    const PlantFile plant = ReadPlantFile("mac,ip\n");
    ASSERT_TRUE(plant.fault);
    InstallLanguage(Language::Chinese);
    EXPECT_EQ(PlantFileFaultTextShown(*plant.fault), PlantFileFaultTextChinese(*plant.fault));
    InstallLanguage(Language::English);
    EXPECT_EQ(PlantFileFaultTextShown(*plant.fault), PlantFileFaultText(*plant.fault));
}

}  // namespace
