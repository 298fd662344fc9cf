#include "firmware/update_service.h"

#include <gtest/gtest.h>
#include <net/if.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>

#include "firmware/codec/firmware_crc32.h"
#include "firmware/update_job.h"
#include "tests/firmware/service_fixture.h"
#include "tests/support/loopback_udp.h"

namespace {

constexpr uint32_t kFirmwareLength = 1000;

class UpdateServiceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(service.Start(0)); }

    uint16_t servicePort() const { return static_cast<uint16_t>(service.boundPort); }

    // Sends the request and answers the reply, pumping the service meanwhile.
    std::optional<std::vector<uint8_t>> Ask(const LoopbackUdp& device,
                                            std::span<const uint8_t> request) const {
        device.SendTo(servicePort(), request);
        return device.Receive();
    }

    RecordingStatusSink sink;
    LoadedImage image{kFirmwareLength, {1, 2, 3}, {'M', '1'}};
    RecordingFetchSink fetches{&sink};
    CUpdateService service{image.image, fetches};
    LoopbackUdp device;
};

uint32_t LoopbackIndex() {
    return if_nametoindex("lo");
}

void ExpectSealed(const std::vector<uint8_t>& reply, uint8_t type) {
    ASSERT_GE(reply.size(), 7u);
    EXPECT_EQ(ReadLe16(reply, 4), reply.size() - 7);
    EXPECT_EQ(reply[6], type);
    EXPECT_EQ(ReadLe32(reply, 0), firmwareCrc32(reply.data() + 4, int64_t(reply.size() - 4)));
}

// The window's way of serving: the job's service on the event loop, and its lines.
class UpdateServiceLifecycle : public ::testing::Test {
protected:
    RecordingStatusSink sink;
    LoadedImage image{kFirmwareLength, {1, 2, 3}, {'M', '1'}};
    CUpdateJob job{&sink};
};

TEST_F(UpdateServiceLifecycle, StartBindsAPortAndStopEndsTheServiceSilently) {
    ASSERT_TRUE(job.ServeOnEventLoop(image.image, 0));
    CUpdateService* service = job.EventLoopService();
    ASSERT_NE(service, nullptr);
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    ASSERT_TRUE(service->GetSockName(reinterpret_cast<sockaddr*>(&bound), &length));
    EXPECT_NE(service->boundPort, 0u);
    EXPECT_EQ(service->boundPort, ntohs(bound.sin_port));
    EXPECT_EQ(job.ServicePort(), service->boundPort);
    EXPECT_EQ(sink.lines, std::vector<std::string>{"固件更新服务已启动"});

    job.Finish(UpdateResult::Failed);
    EXPECT_FALSE(job.Serving());
    EXPECT_EQ(job.EventLoopService(), nullptr);
    EXPECT_EQ(sink.lines.size(), 1u);
}

TEST_F(UpdateServiceLifecycle, FallsBackToASystemPortWhenThePreferredOneIsHeld) {
    LoopbackUdp holder;  // bound without SO_REUSEADDR, so nobody else gets the port
    ASSERT_TRUE(job.ServeOnEventLoop(image.image, holder.port()));
    EXPECT_NE(job.ServicePort(), 0u);
    EXPECT_NE(job.ServicePort(), holder.port());
    EXPECT_EQ(sink.lines, std::vector<std::string>{"固件更新服务已启动"});
}

TEST_F(UpdateServiceLifecycle, AStartThatCannotBindLeavesNoServiceAndSaysSo) {
#ifdef VEMO_SANITIZED_BUILD
    // UndefinedBehaviorSanitizer opens a pipe to check every object's type, so with no descriptor
    // left it reports each constructor as a fault of its own.
    GTEST_SKIP() << "needs a build without sanitizers: it runs out of file descriptors";
#endif
    rlimit limits{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limits), 0);
    const int nextFree = dup(0);
    ASSERT_GE(nextFree, 0);
    close(nextFree);
    rlimit noMoreFiles = limits;
    noMoreFiles.rlim_cur = static_cast<rlim_t>(nextFree);  // no new descriptor, so no socket
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &noMoreFiles), 0);
    const bool started = job.ServeOnEventLoop(image.image, 0);
    setrlimit(RLIMIT_NOFILE, &limits);

    EXPECT_FALSE(started);
    EXPECT_FALSE(job.Serving());
    EXPECT_EQ(job.EventLoopService(), nullptr);
    EXPECT_EQ(sink.lines, std::vector<std::string>{"固件更新服务启动失败"});
}

TEST_F(UpdateServiceTest, HeaderRequestGetsTheHeaderBlockAndWritesNoLine) {
    const uint8_t trailing[] = {9, 9, 9};
    for (const auto& request : {ServiceDatagram(4, {}), ServiceDatagram(4, trailing)}) {
        const auto reply = Ask(device, request);
        ASSERT_TRUE(reply);
        ASSERT_EQ(reply->size(), 135u);
        ExpectSealed(*reply, 4);
        EXPECT_TRUE(std::equal(reply->begin() + 7, reply->end(), image.header().begin()));
    }
    EXPECT_TRUE(sink.lines.empty());
    EXPECT_TRUE(sink.progress.empty());
}

struct PieceCase {
    uint32_t offset;
    size_t replySize;
    std::optional<std::string> line;  // none at the end: completion waits for the dally time
    uint32_t percent;
};

TEST_F(UpdateServiceTest, PieceRequestsGetTheirPieceAndAProgressLine) {
    const PieceCase cases[] = {
        {0, 523, "设备[127.0.0.1]升级中 0", 0},    {512, 499, "设备[127.0.0.1]升级中 51", 51},
        {999, 12, "设备[127.0.0.1]升级中 99", 99}, {1000, 11, std::nullopt, 100},
        {0xFFFFFFFF, 11, std::nullopt, 100},
    };
    for (const PieceCase& c : cases) {
        SCOPED_TRACE(c.offset);
        sink.lines.clear();
        sink.progress.clear();
        const auto reply = Ask(device, PieceRequest(c.offset));
        ASSERT_TRUE(reply);
        ASSERT_EQ(reply->size(), c.replySize);
        ExpectSealed(*reply, 5);
        EXPECT_EQ(ReadLe32(*reply, 7), c.offset);
        const size_t dataLength = c.replySize - 11;
        EXPECT_TRUE(std::equal(reply->begin() + 11, reply->end(),
                               image.firmware().begin() + (dataLength ? c.offset : 0)));
        if (!c.line) {
            EXPECT_TRUE(sink.lines.empty());
            EXPECT_TRUE(sink.progress.empty());
            continue;
        }
        EXPECT_EQ(sink.lines, std::vector<std::string>{*c.line});
        const RecordingStatusSink::Progress expected{LoopbackIpv4(), device.port(), c.percent};
        EXPECT_EQ(sink.progress, std::vector<RecordingStatusSink::Progress>{expected});
    }
}

TEST_F(UpdateServiceTest, MalformedRequestsGetNoReplyAndWriteNoLine) {
    auto wrongCrc = PieceRequest(0);
    wrongCrc[0] ^= 1;
    const uint8_t offsetZero[4] = {};
    // The over-long one comes first: a wake-up that starts with a failed receive must still
    // reach the requests behind it.
    const std::vector<uint8_t> malformed[] = {
        ServiceDatagram(5, std::vector<uint8_t>(517)),    // 524 bytes: longer than any request
        {0x00, 0x00, 0x00, 0x00, 0x00, 0x00},             // 6 bytes
        ServiceDatagram(5, offsetZero, -4),               // length field says 0 for 4 bytes
        ServiceDatagram(5, std::vector<uint8_t>(5), -1),  // 12 bytes whose length field says 4
        wrongCrc,
        ServiceDatagram(6, offsetZero),                 // type 6
        ServiceDatagram(0x7F, offsetZero),              // unknown type
        ServiceDatagram(5, std::vector<uint8_t>(517)),  // and one more among the rest
    };
    for (const auto& request : malformed) {
        device.SendTo(servicePort(), request);
    }
    // The first thing to come back must be the answer to the good request sent last.
    const auto reply = Ask(device, PieceRequest(512));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->size(), 499u);
    EXPECT_EQ(sink.lines, std::vector<std::string>{"设备[127.0.0.1]升级中 51"});
}

TEST_F(UpdateServiceTest, RequestsWaitingTogetherEachGetTheirOwnReplyAndLineInOrder) {
    constexpr int kDevices = 4;
    constexpr uint32_t kPiecesEach = 25;
    LoopbackUdp devices[kDevices];
    std::vector<RecordingStatusSink::Progress> sent;
    for (uint32_t piece = 0; piece < kPiecesEach; ++piece) {
        for (const LoopbackUdp& d : devices) {
            const uint32_t offset = (piece * 20) % (kFirmwareLength + 20);
            d.SendTo(servicePort(), PieceRequest(offset));
            sent.push_back({LoopbackIpv4(), d.port(), offset * 100 / kFirmwareLength});
        }
    }
    ASSERT_TRUE(PumpUntil([&] { return sink.progress.size() >= sent.size(); }));
    EXPECT_EQ(sink.progress, sent);
    EXPECT_EQ(sink.lines.size(), sent.size());
    ASSERT_EQ(fetches.events.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(fetches.events[i].ifIndex, LoopbackIndex());
        EXPECT_EQ(fetches.events[i].port, sent[i].port);
        EXPECT_EQ(fetches.events[i].percent, sent[i].percent);
    }
    for (const LoopbackUdp& d : devices) {
        for (uint32_t piece = 0; piece < kPiecesEach; ++piece) {
            const auto reply = d.Receive();
            ASSERT_TRUE(reply);
            EXPECT_EQ(ReadLe32(*reply, 7), (piece * 20) % (kFirmwareLength + 20));
        }
    }
}

struct FetchEventCase {
    std::vector<uint8_t> request;
    std::optional<FetchEventKind> step;  // none: no event
    uint32_t percent;
};

TEST_F(UpdateServiceTest, EachAnsweredRequestIsAFetchEventOfItsInterfaceAndRequester) {
    auto wrongCrc = PieceRequest(0);
    wrongCrc[0] ^= 1;
    const FetchEventCase cases[] = {
        {ServiceDatagram(4, {}), FetchEventKind::Header, 0},
        {PieceRequest(512), FetchEventKind::Piece, 51},
        {PieceRequest(kFirmwareLength), FetchEventKind::Piece, 100},
        {PieceRequest(kFirmwareLength + 1), FetchEventKind::PastEnd, 100},
        {wrongCrc, std::nullopt, 0},
    };
    for (const FetchEventCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.request));
        fetches.events.clear();
        const bool answered = Ask(device, c.request).has_value();
        EXPECT_EQ(answered, c.step.has_value());
        if (!c.step) {
            EXPECT_TRUE(fetches.events.empty());
            continue;
        }
        ASSERT_EQ(fetches.events.size(), 1u);
        const FetchEvent& event = fetches.events[0];
        EXPECT_EQ(event.ifIndex, LoopbackIndex());
        EXPECT_EQ(event.ip, LoopbackIpv4());
        EXPECT_EQ(event.port, device.port());
        EXPECT_EQ(event.kind, *c.step);
        EXPECT_EQ(event.percent, c.percent);
    }
}

}  // namespace
