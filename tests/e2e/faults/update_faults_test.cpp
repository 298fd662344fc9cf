// Faults during a firmware update in the lab: a module that stops in the middle and starts again,
// and an image file that changes on disk after it was loaded.
#include <algorithm>
#include <filesystem>

#include "firmware/codec/sha256.h"
#include "protocol/device_socket.h"
#include "protocol/device_socket_list.h"
#include "tests/e2e/faults/fault_lab.h"
#include "tests/e2e/faults/served_image.h"
#include "tests/e2e/flood/event_pump.h"
#include "tools/testkit/image_builder.h"

namespace {

using std::chrono::milliseconds;

constexpr uint32_t kFirmwareLength = 96 * 1024 + 300;
constexpr auto kUpdateLimit = milliseconds(30000);

class UpdateFaultTest : public FaultLab {
protected:
    // The update dialog's "update all": the command through every socket.
    void UpdateAll(const ServedImage& image) { image.UpdateAll(*m_sockets); }

    // Every module finished with exactly the firmware and header block that were loaded.
    void ExpectFetched(SimulatorRun& modules, size_t count, const ServedImage& image) {
        ASSERT_TRUE(PumpUntilLogged(modules, "update-done", count, kUpdateLimit))
            << modules.Output();
        for (const std::string& line : modules.Lines("update-done")) {
            const QJsonObject done = LogLine(line);
            EXPECT_EQ(NumberField(done, "bytes"), static_cast<int64_t>(image.Firmware().size()));
            EXPECT_EQ(TextField(done, "sha256"), Sha256Hex(image.Firmware()));
            EXPECT_EQ(TextField(done, "headerSha256"), Sha256Hex(image.Header()));
        }
        EXPECT_TRUE(modules.Lines("update-failed").empty());
    }
};

TEST_F(UpdateFaultTest, ModuleThatPausesMidwayResumesFromItsOwnOffsetAndFinishes) {
    constexpr uint32_t kModules = 3;
    constexpr uint32_t kPauseAt = 32 * 1024;
    MakeLab(1);
    SimulatorRun& modules = StartModules(
        1, kModules, 21, {"--fault", "pause-at=" + std::to_string(kPauseAt) + ":1500"});
    EnterPc();
    ProgressRecorder progress;
    ServedImage image(m_lab->WorkDir(), testkit::SampleFirmware(kFirmwareLength), &progress);
    ASSERT_TRUE(image.Load());
    ASSERT_TRUE(image.StartService());

    UpdateAll(image);
    ExpectFetched(modules, kModules, image);

    std::map<std::string, int64_t> pausedAt;
    for (const std::string& line : modules.Lines("update-pause")) {
        const QJsonObject pause = LogLine(line);
        pausedAt[TextField(pause, "mac")] = NumberField(pause, "offset");
        EXPECT_GE(NumberField(pause, "offset"), kPauseAt);
        EXPECT_LT(NumberField(pause, "offset"), kFirmwareLength);
    }
    EXPECT_EQ(pausedAt.size(), kModules);
    for (const std::string& line : modules.Lines("update-resume")) {
        const QJsonObject resume = LogLine(line);
        EXPECT_EQ(NumberField(resume, "offset"), pausedAt[TextField(resume, "mac")]);
    }
    EXPECT_EQ(modules.Lines("update-resume").size(), kModules);
    // Seen from the service: each module's requests only move forward, to the completion line,
    // which comes once its end reply has gone unrepeated for the dally time.
    ASSERT_TRUE(PumpUntil(
        [&] {
            return progress.percents.size() == kModules &&
                   std::all_of(progress.percents.begin(), progress.percents.end(),
                               [](const auto& device) { return device.second.back() == 100; });
        },
        milliseconds(CUpdateTracking::Timeouts{}.dallyMs + 5000)));
    for (const auto& [device, percents] : progress.percents) {
        EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
        EXPECT_EQ(percents.back(), 100u);
    }
}

enum class DiskChange { kRewrittenWithOtherImage, kTruncated, kRemoved };

class ImageChangedOnDiskTest : public UpdateFaultTest,
                               public ::testing::WithParamInterface<DiskChange> {};

TEST_P(ImageChangedOnDiskTest, ServiceKeepsServingTheLoadedCopy) {
    constexpr uint32_t kModules = 2;
    MakeLab(1);
    SimulatorRun& modules = StartModules(1, kModules, 31);
    EnterPc();
    ServedImage image(m_lab->WorkDir(), testkit::SampleFirmware(kFirmwareLength));
    ASSERT_TRUE(image.Load());
    switch (GetParam()) {
        case DiskChange::kRewrittenWithOtherImage: {
            testkit::ImageContents other;
            other.firmware = std::vector<uint8_t>(kFirmwareLength, 0xA5);
            other.version = testkit::kNewerThanSimulatedModules;
            ASSERT_TRUE(
                testkit::WriteBytesToFile(image.Path(), testkit::ValidImage(other).Build()));
            break;
        }
        case DiskChange::kTruncated:
            std::filesystem::resize_file(image.Path(), 100);
            break;
        case DiskChange::kRemoved:
            std::filesystem::remove(image.Path());
            break;
    }
    ASSERT_TRUE(image.StartService());

    UpdateAll(image);
    ExpectFetched(modules, kModules, image);
}

std::string DiskChangeName(const ::testing::TestParamInfo<DiskChange>& info) {
    switch (info.param) {
        case DiskChange::kRewrittenWithOtherImage:
            return "RewrittenWithOtherImage";
        case DiskChange::kTruncated:
            return "Truncated";
        case DiskChange::kRemoved:
            return "Removed";
    }
    return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(Changes, ImageChangedOnDiskTest,
                         ::testing::Values(DiskChange::kRewrittenWithOtherImage,
                                           DiskChange::kTruncated, DiskChange::kRemoved),
                         DiskChangeName);

}  // namespace
