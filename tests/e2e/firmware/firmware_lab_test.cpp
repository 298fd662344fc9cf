#include "tests/e2e/firmware/firmware_lab_test.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>

#include "firmware/codec/firmware_image.h"
#include "firmware/codec/service_datagram.h"
#include "firmware/codec/sha256.h"
#include "platform/random/system_random.h"
#include "protocol/codec/commands.h"
#include "protocol/codec/device_info_text.h"
#include "tools/testkit/image_builder.h"

void FirmwareInTheLab::TearDown() {
    m_job.Finish(UpdateResult::Interrupted);
    LabTest::TearDown();
}

std::string FirmwareInTheLab::WriteImage(size_t firmwareBytes, std::array<uint8_t, 3> version) {
    testkit::ImageContents contents;
    contents.firmware = testkit::SampleFirmware(firmwareBytes);
    contents.version = version;
    contents.description = "e2e";
    const std::string path = m_lab->WorkDir() + "/firmware.bin";
    const std::vector<uint8_t> file = testkit::ValidImage(contents).Build();
    EXPECT_TRUE(testkit::WriteBytesToFile(path, file));
    m_imageSha256 = Sha256Hex(file);
    m_firmwareBytes = firmwareBytes;
    m_firmwareSha256 = Sha256Hex(contents.firmware);
    m_headerSha256 = Sha256Hex(testkit::SampleHeaderBlock());
    return path;
}

bool FirmwareInTheLab::LoadImage(const std::string& path) {
    std::string info;
    return LoadFirmwareImage(path, m_image, info);
}

// These modules report addresses of their own but fetch from their namespace's: the service
// answers them as the window does with "serve unlisted" chosen.
bool FirmwareInTheLab::StartService() {
    m_job.SetServeUnlisted(true);
    return m_job.ServeOnEventLoop(m_image, UPDATE_SERVICE_PORT);  // the lab's own namespace
}

bool FirmwareInTheLab::WaitForFetches(size_t count, int timeoutMs) {
    const auto done = [&] { return FinishedFetches().size() >= count; };
    if (m_pc) {
        return m_pc->PumpUntil(done, timeoutMs);  // the service runs in this process
    }
    constexpr int kStepMs = 50;
    for (int waited = 0; waited < timeoutMs && !done(); waited += kStepMs) {
        usleep(kStepMs * 1000);
    }
    return done();
}

std::vector<std::string> FirmwareInTheLab::FinishedFetches() const {
    std::vector<std::string> lines;
    for (const auto& simulator : m_simulators) {
        for (std::string& line : simulator->Lines("update-done")) {
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

void FirmwareInTheLab::ExpectEachFetchedTheImage(const std::vector<std::string>& doneLines) const {
    std::set<std::string> macs;
    for (const std::string& line : doneLines) {
        macs.insert(LogText(line, "mac"));
        EXPECT_EQ(LogField(line, "bytes").toInteger(), static_cast<qint64>(m_firmwareBytes))
            << line;
        EXPECT_EQ(LogText(line, "sha256"), m_firmwareSha256) << line;
        EXPECT_EQ(LogText(line, "headerSha256"), m_headerSha256) << line;
    }
    EXPECT_EQ(macs.size(), doneLines.size()) << "a module finished twice";
}

std::vector<std::string> FirmwareInTheLab::FetchSources() const {
    std::vector<std::string> sources;
    for (const auto& simulator : m_simulators) {
        for (const std::string& line : simulator->Lines("update-start")) {
            sources.push_back(LogText(line, "service"));
        }
    }
    return sources;
}

void FirmwareInTheLab::OnDeviceProgress(uint32_t /*ip*/, uint16_t /*port*/, uint32_t percent) {
    m_completions += percent >= 100 ? 1 : 0;
}

int FirmwareInTheLab::RunCli(const std::vector<std::string>& arguments, std::string& output,
                             int timeoutMs, bool errorsApart) {
#ifdef VEMO_CLI_PATH
    const std::string path = m_lab->WorkDir() + "/cli-output.txt";
    std::vector<std::string> command = {"pc", VEMO_CLI_PATH};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ChildProcess cli(m_lab->LabCommand(command), path, errorsApart);
    const int status = cli.Wait(timeoutMs);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    output = text.str();
    return status;
#else
    (void)arguments;
    (void)timeoutMs;
    (void)errorsApart;
    output.clear();
    return -1;
#endif
}

std::vector<std::string> FirmwareInTheLab::ModulesOfModel(int link, const char* count,
                                                          const char* seed, const char* model,
                                                          std::array<uint8_t, 3> bootVersion) {
    return {"--count",        count,
            "--seed",         seed,
            "--model",        model,
            "--address",      "10.77." + std::to_string(link) + ".2",
            "--boot-version", FormatVersion(bootVersion)};
}

void FirmwareInTheLab::SendUpdateAllFromElsewhere(const char* interface, uint16_t servicePort,
                                                  std::array<uint8_t, 3> version) {
    const uint8_t model[] = {'V', 'M', '1', '0', '0'};
    const auto frame = EncodeUpdateAll(servicePort, version, model, SystemRandom);
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    ip_mreqn out{};
    out.imr_ifindex = static_cast<int>(if_nametoindex(interface));
    setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &out, sizeof out);
    sockaddr_in group{};
    group.sin_family = AF_INET;
    group.sin_port = htons(DEVICE_PORT);
    inet_pton(AF_INET, DISCOVERY_GROUP, &group.sin_addr);
    sendto(fd, frame.data(), frame.size(), 0, reinterpret_cast<const sockaddr*>(&group),
           sizeof group);
    close(fd);
}
