// vemo-cli update campaigns in the lab: pinned images, versions, waves, retries, whom the service
// answers, and the history they leave.
#include <QElapsedTimer>
#include <fstream>
#include <sstream>

#include "protocol/codec/device_info_text.h"
#include "tests/e2e/firmware/firmware_lab_test.h"
#include "tools/devsim/module_identity.h"

namespace {

constexpr size_t kFirmwareBytes = 20 * 1024 + 3;

class CliCampaignInTheLab : public FirmwareInTheLab {};

TEST_F(CliCampaignInTheLab, AnImageThatIsNotThePinnedOneIsRefusedWithNothingSentOrServed) {
    ASSERT_TRUE(MakeLab(1));
    SimulatorRun& simulator = StartSimulator(1, ModulesOfModel(1, "2", "61", "VM100"));
    const std::string image = WriteImage(kFirmwareBytes);
    std::string other = m_imageSha256;
    other[0] = other[0] == '0' ? '1' : '0';

    std::string errors;
    EXPECT_EQ(
        RunCli({"update", "--image", image, "--all", "--expect-sha256", other, "--seconds", "1"},
               errors, 30000),
        3);
    EXPECT_EQ(errors, "vemo-cli update: '" + image + "' has SHA-256 " + m_imageSha256 +
                          ", not the " + other + " expected; nothing sent\n");
    EXPECT_EQ(RunCli({"serve", "--image", image, "--expect-sha256", other, "--seconds", "1"},
                     errors, 30000),
              3);
    EXPECT_EQ(
        RunCli({"update", "--image", image, "--all", "--expect-sha256", "12ab", "--seconds", "1"},
               errors, 30000),
        2);

    // The pinned image itself goes out, its digest given in capitals as some tools print it.
    std::string upper = m_imageSha256;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    std::string output;
    EXPECT_EQ(RunCli({"update", "--image", image, "--all", "--expect-sha256", upper, "--seconds",
                      "1", "--timeout", "60"},
                     output, 90000),
              0)
        << output;
    ASSERT_TRUE(WaitForFetches(2, 5000));
    EXPECT_EQ(simulator.Lines("update-all").size(), 1u) << "the refused runs sent nothing";
}

}  // namespace
