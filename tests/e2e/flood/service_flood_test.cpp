// 200,000 mixed valid and invalid datagrams at the firmware service on loopback, while a
// well-behaved device fetches the firmware between the bursts and checks every reply.
#include <gtest/gtest.h>
#include <poll.h>

#include <QCoreApplication>
#include <chrono>
#include <map>
#include <string>

#include "firmware/codec/firmware_image.h"
#include "firmware/codec/service_datagram.h"
#include "firmware/service_status_sink.h"
#include "firmware/update_job.h"
#include "firmware/update_service.h"
#include "tests/e2e/flood/event_pump.h"
#include "tests/e2e/flood/service_flood_mix.h"
#include "tests/e2e/flood/service_replies.h"
#include "tests/e2e/flood/socket_queue.h"
#include "tests/e2e/flood/udp_endpoint.h"
#include "tools/testkit/image_builder.h"
#include "tools/testkit/process_memory.h"

namespace {

constexpr uint32_t kFloodCount = 200000;
constexpr uint32_t kWarmUpCount = 20000;
constexpr uint32_t kBurst = 64;  // flood datagrams between two requests of the real device
constexpr uint32_t kFirmwareLength = 150 * 1024 + 77;
constexpr int64_t kResidentGrowthLimitKiB = 1024;
constexpr int kAttempts = 5;  // a device asks again after a lost reply
constexpr auto kReplyWait = std::chrono::milliseconds(300);
constexpr int64_t kDallyMs = 200;  // the device here never loses its end reply

// Follows each sender's progress by port without keeping a line per datagram.
class CountingStatusSink : public IServiceStatusSink {
public:
    void ShowServiceStatus(std::string_view utf8Line) override { lastLine.assign(utf8Line); }
    // Below 100: an answered piece request; 100: a fetch that is done.
    void OnDeviceProgress(uint32_t, uint16_t port, uint32_t percent) override {
        ++(percent < 100 ? progressCount : doneCount)[port];
        lastPercent[port] = percent;
    }

    std::string lastLine;
    std::map<uint16_t, uint64_t> progressCount;
    std::map<uint16_t, uint64_t> doneCount;
    std::map<uint16_t, uint32_t> lastPercent;
};

class ServiceFloodTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string info;
        testkit::ImageContents contents;
        contents.firmware = testkit::SampleFirmware(kFirmwareLength);
        FirmwareImage_tag image;
        ASSERT_TRUE(LoadFirmwareImageFromBytes(testkit::ValidImage(contents).Build(), image, info));
        m_firmware = contents.firmware;
        m_header = testkit::SampleHeaderBlock();
        m_job.SetServeUnlisted(true);  // the flood's senders are no module of an update
        ASSERT_TRUE(m_job.ServeOnEventLoop(image, 0));
        m_servicePort = m_job.ServicePort();
        ASSERT_TRUE(m_flooder.ok() && m_device.ok());
    }

    int ServiceSocket() const { return m_job.EventLoopService()->m_hSocket; }

    void Flood(uint32_t from, uint32_t to) {
        // An ASSERT in DeviceStep leaves only that function, so the loop checks for a fatal
        // failure itself. The range is half open, which lets two calls share a boundary without
        // repeating an index.
        for (uint32_t index = from; index < to && !HasFatalFailure(); ++index) {
            const ServiceFloodDatagram datagram = MakeServiceFloodDatagram(index, kFirmwareLength);
            // Only datagrams the kernel accepted are counted, as the final balance compares this
            // number with replies and drops.
            if (m_flooder.SendTo(kLoopback, m_servicePort, datagram.bytes) && datagram.valid) {
                ++m_validSent;
            }
            if (index % kBurst == kBurst - 1) {
                DeviceStep();
            }
        }
    }

    // One request of the real device, answered byte for byte as it expects, with the matching
    // progress for its port.
    void DeviceStep() {
        const bool askHeader = m_deviceSteps++ % 97 == 0;
        const std::vector<uint8_t> request =
            askHeader ? SealServiceDatagram(4, {})
                      : SealServiceDatagram(5, {static_cast<uint8_t>(m_deviceOffset),
                                                static_cast<uint8_t>(m_deviceOffset >> 8),
                                                static_cast<uint8_t>(m_deviceOffset >> 16), 0});
        const std::vector<uint8_t> expected = askHeader
                                                  ? ExpectedHeaderReply(m_header)
                                                  : ExpectedPieceReply(m_firmware, m_deviceOffset);
        std::optional<std::vector<uint8_t>> reply;
        for (int attempt = 0; attempt < kAttempts && !reply; ++attempt) {
            ASSERT_TRUE(m_device.SendTo(kLoopback, m_servicePort, request));
            reply = AwaitDeviceReply();
        }
        ASSERT_TRUE(reply) << "the service stopped answering after " << m_deviceSteps
                           << " requests of the real device";
        ASSERT_EQ(*reply, expected) << (askHeader ? "header" : "piece at ") << m_deviceOffset;
        if (askHeader) {
            return;
        }
        if (m_deviceOffset < kFirmwareLength) {  // the end's line waits for the dally time
            ASSERT_EQ(m_status.lastPercent[m_device.port()],
                      ExpectedPercent(kFirmwareLength, m_deviceOffset));
        }
        m_deviceOffset = m_deviceOffset >= kFirmwareLength ? 0 : m_deviceOffset + 512;
        if (m_deviceOffset > kFirmwareLength) {
            m_deviceOffset = kFirmwareLength;  // ask once at the end for the completion line
        }
    }

    std::optional<std::vector<uint8_t>> AwaitDeviceReply() {
        const auto deadline = std::chrono::steady_clock::now() + kReplyWait;
        while (std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents();
            CheckFlooderReplies();
            if (auto reply = m_device.TryReceive()) {
                return reply;
            }
            pollfd waiting[] = {{ServiceSocket(), POLLIN, 0}, {m_device.fd(), POLLIN, 0}};
            poll(waiting, 2, 1);
        }
        return std::nullopt;
    }

    // Every reply the flooder gets must answer one of its valid requests exactly.
    void CheckFlooderReplies() {
        while (auto reply = m_flooder.TryReceive()) {
            if (reply->size() >= 7 && (*reply)[6] == 4 && *reply == ExpectedHeaderReply(m_header)) {
                ++m_headerReplies;
                continue;
            }
            if (reply->size() >= 11 && (*reply)[6] == 5) {
                const uint32_t offset = (*reply)[7] | (*reply)[8] << 8 | (*reply)[9] << 16 |
                                        uint32_t{(*reply)[10]} << 24;
                if (*reply == ExpectedPieceReply(m_firmware, offset)) {
                    ++(offset & kInvalidOffsetMark ? m_answeredInvalid : m_pieceReplies);
                    m_progressReplies += offset < kFirmwareLength ? 1 : 0;
                    continue;
                }
            }
            ++m_wrongReplies;
        }
    }

    static constexpr uint32_t kLoopback = 0x0100007F;  // 127.0.0.1, network byte order
    std::vector<uint8_t> m_firmware;
    std::vector<uint8_t> m_header;
    uint16_t m_servicePort = 0;
    UdpEndpoint m_flooder;
    UdpEndpoint m_device;
    CountingStatusSink m_status;
    CUpdateJob m_job{&m_status, {.dallyMs = kDallyMs}};
    uint32_t m_deviceOffset = 0;
    uint64_t m_deviceSteps = 0;
    uint64_t m_validSent = 0;
    uint64_t m_headerReplies = 0;
    uint64_t m_pieceReplies = 0;
    uint64_t m_progressReplies = 0;  // piece replies below the end, each with its line
    uint64_t m_answeredInvalid = 0;
    uint64_t m_wrongReplies = 0;
};

TEST_F(ServiceFloodTest, KeepsAnsweringExactlyTheValidRequestsWithFlatMemory) {
    Flood(0, kWarmUpCount);
    const int64_t residentBefore = AnonymousResidentKiB();
    Flood(kWarmUpCount, kFloodCount);
    // The device's last request queued behind the whole flood: once it is answered, so is the
    // flood, and every reply to the flooder is waiting in its queue.
    m_deviceOffset = kFirmwareLength;
    const uint64_t doneBefore = m_status.doneCount[m_device.port()];
    DeviceStep();
    CheckFlooderReplies();
    const int64_t residentAfter = AnonymousResidentKiB();

    // The completion line comes once the end reply has gone unrepeated for the dally time.
    EXPECT_TRUE(PumpUntil([&] { return m_status.doneCount[m_device.port()] > doneBefore; },
                          std::chrono::milliseconds(10000)));
    EXPECT_EQ(m_status.lastLine, "设备[127.0.0.1]升级完成");
    EXPECT_EQ(m_wrongReplies, 0u);
    EXPECT_EQ(m_answeredInvalid, 0u);
    const uint64_t answered = m_headerReplies + m_pieceReplies;
    const uint64_t dropped =
        ReadSocketQueue(ServiceSocket()).drops + ReadSocketQueue(m_flooder.fd()).drops;
    EXPECT_LE(answered, m_validSent);
    EXPECT_GE(answered + dropped, m_validSent) << "valid requests went unanswered";
    const uint64_t flooderLines = m_status.progressCount[m_flooder.port()];
    EXPECT_GE(flooderLines, m_progressReplies);
    EXPECT_LE(flooderLines, m_progressReplies + ReadSocketQueue(m_flooder.fd()).drops);
    if (kResidentSetIsMeaningful) {
        EXPECT_LE(residentAfter - residentBefore, kResidentGrowthLimitKiB)
            << "RssAnon grew from " << residentBefore << " KiB to " << residentAfter << " KiB";
    }
    RecordProperty("dropped", std::to_string(dropped));
}

}  // namespace
