#include "firmware/service_pool.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <numeric>
#include <thread>
#include <vector>

#include "tests/firmware/service_fixture.h"
#include "tests/support/loopback_udp.h"

namespace {

constexpr uint32_t kFirmwareLength = 1000;

// Keeps every event, and whether each batch came on the thread that made the pool.
class RecordingEventSink : public IFetchEventSink {
public:
    void OnFetchEvents(std::span<const FetchEvent> batch) override {
        onOwnerThread = onOwnerThread && std::this_thread::get_id() == m_owner;
        events.insert(events.end(), batch.begin(), batch.end());
    }
    std::vector<FetchEvent> events;
    bool onOwnerThread = true;

private:
    std::thread::id m_owner = std::this_thread::get_id();
};

ServicePortChoice OnLoopback(uint16_t port, bool fallBackToAny = true) {
    return {port, fallBackToAny, LoopbackIpv4()};
}

// A socket holding a loopback port, as another program would; reusePort joins SO_REUSEPORT.
class PortHolder {
public:
    explicit PortHolder(bool reusePort) : m_fd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
        const int on = 1;
        if (reusePort) {
            setsockopt(m_fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
        }
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = LoopbackIpv4();
        bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof local);
        socklen_t length = sizeof local;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &length);
        m_port = ntohs(local.sin_port);
    }
    ~PortHolder() { close(m_fd); }
    uint16_t port() const { return m_port; }

private:
    int m_fd;
    uint16_t m_port = 0;
};

class ServicePoolTest : public ::testing::Test {
protected:
    LoadedImage image{kFirmwareLength, {1, 2, 3}, {'M', '1'}};
    RecordingEventSink sink;
    CServicePool pool{image.image, sink};
};

TEST_F(ServicePoolTest, AnswersAsTheCodecDoesAndTellsEachAnsweredRequestWithItsInterface) {
    ASSERT_TRUE(pool.Start(OnLoopback(0), 2));
    ASSERT_NE(pool.BoundPort(), 0);
    LoopbackUdp device;
    const auto ask = [&](std::span<const uint8_t> request) {
        device.SendTo(pool.BoundPort(), request);
        return device.Receive();
    };

    const auto header = ask(ServiceDatagram(4, {}));
    ASSERT_TRUE(header);
    ServiceReplyBuffer expected;
    const auto request = ServiceDatagram(4, {});
    const size_t expectedSize =
        AnswerServiceRequest(request.data(), request.size(), &image.image, expected).replySize;
    EXPECT_EQ(*header, std::vector<uint8_t>(expected.begin(), expected.begin() + expectedSize));

    const auto first = ask(PieceRequest(0));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), 523u);
    EXPECT_TRUE(std::equal(first->begin() + 11, first->end(), image.firmware().begin()));

    // Dropped requests get no reply: the next reply is the one to the request after them.
    auto badCrc = PieceRequest(512);
    badCrc[0] ^= 1;
    device.SendTo(pool.BoundPort(), badCrc);
    device.SendTo(pool.BoundPort(), ServiceDatagram(6, {}));
    const auto end = ask(PieceRequest(kFirmwareLength));
    ASSERT_TRUE(end);
    EXPECT_EQ(end->size(), 11u);
    const auto beyond = ask(PieceRequest(kFirmwareLength + 1));
    ASSERT_TRUE(beyond);
    EXPECT_EQ(beyond->size(), 11u);

    ASSERT_TRUE(PumpUntil([&] { return sink.events.size() >= 4; }));
    struct Expected {
        FetchEventKind step;
        uint32_t percent;
    };
    const Expected steps[] = {{FetchEventKind::Header, 0},
                              {FetchEventKind::Piece, 0},
                              {FetchEventKind::Piece, 100},
                              {FetchEventKind::PastEnd, 100}};
    ASSERT_EQ(sink.events.size(), std::size(steps));
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sink.events[i].kind, steps[i].step);
        EXPECT_EQ(sink.events[i].percent, steps[i].percent);
        EXPECT_EQ(sink.events[i].ifIndex, if_nametoindex("lo"));
        EXPECT_EQ(sink.events[i].ip, LoopbackIpv4());
        EXPECT_EQ(sink.events[i].port, device.port());
    }
    EXPECT_TRUE(sink.onOwnerThread);
}

TEST_F(ServicePoolTest, TakesThePortLikeTheSingleServiceAndNeverJoinsAnotherProgramsGroup) {
    enum class Held { Nothing, Plain, ReusePort };
    struct Case {
        const char* name;
        Held held;
        bool fallBackToAny;
        bool starts;
        bool onTheAskedPort;
    };
    const Case cases[] = {
        {"free port, exact", Held::Nothing, false, true, true},
        {"taken, exact", Held::Plain, false, false, false},
        {"taken, fall back", Held::Plain, true, true, false},
        {"held in a SO_REUSEPORT group, exact", Held::ReusePort, false, false, false},
        {"held in a SO_REUSEPORT group, fall back", Held::ReusePort, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint16_t asked = 0;
        std::unique_ptr<PortHolder> holder;
        if (c.held == Held::Nothing) {
            asked = PortHolder(false).port();  // free again once the holder is gone
        } else {
            holder = std::make_unique<PortHolder>(c.held == Held::ReusePort);
            asked = holder->port();
        }
        EXPECT_EQ(pool.Start(OnLoopback(asked, c.fallBackToAny), 3), c.starts);
        EXPECT_EQ(pool.Running(), c.starts);
        if (c.starts) {
            EXPECT_EQ(pool.ThreadCount(), 3u);
            EXPECT_NE(pool.BoundPort(), 0);
            EXPECT_EQ(pool.BoundPort() == asked, c.onTheAskedPort);
        }
        pool.Stop();
        EXPECT_FALSE(pool.Running());
    }
}

// Many devices fetch the whole image in lock-step, a reply at a time each, as real ones do.
struct Fetcher {
    LoopbackUdp peer;
    uint32_t offset = 0;
    bool haveHeader = false;
    bool done = false;
    size_t asked = 0;
};

TEST(ServicePoolLoad, SeveralThreadsShareTheDevicesAndEveryEventArrivesExactlyOnce) {
    constexpr uint32_t kLength = 64 * 1024 + 100;
    constexpr int kDevices = 32;
    LoadedImage image{kLength, {1}, {'M'}};
    RecordingEventSink sink;
    CServicePool pool(image.image, sink);
    ASSERT_TRUE(pool.Start(OnLoopback(0), 4));

    std::vector<std::unique_ptr<Fetcher>> fetchers;
    for (int i = 0; i < kDevices; ++i) {
        fetchers.push_back(std::make_unique<Fetcher>());
    }
    const auto firmware = image.firmware();
    bool intact = true;
    for (int round = 0; round < 200; ++round) {  // 131 rounds fetch the image
        for (auto& f : fetchers) {
            if (!f->done) {
                f->peer.SendTo(pool.BoundPort(),
                               f->haveHeader ? PieceRequest(f->offset) : ServiceDatagram(4, {}));
                ++f->asked;
            }
        }
        for (auto& f : fetchers) {
            if (f->done) {
                continue;
            }
            const auto reply = f->peer.Receive();  // pumps: events are drained meanwhile
            ASSERT_TRUE(reply);
            if (!f->haveHeader) {
                intact = intact && reply->size() == 135;
                f->haveHeader = true;
                continue;
            }
            const size_t data = reply->size() - 11;
            intact = intact && ReadLe32(*reply, 7) == f->offset &&
                     std::equal(reply->begin() + 11, reply->end(), firmware.begin() + f->offset);
            f->offset += static_cast<uint32_t>(data);
            f->done = data == 0;
        }
    }
    ASSERT_TRUE(std::all_of(fetchers.begin(), fetchers.end(), [](auto& f) { return f->done; }));
    EXPECT_TRUE(intact);

    std::vector<uint64_t> received;
    for (const CServicePool::ThreadLoad& load : pool.LoadByThread()) {
        received.push_back(load.received);
    }
    pool.Stop();
    size_t asked = 0;
    for (const auto& f : fetchers) {
        asked += f->asked;
    }
    EXPECT_EQ(sink.events.size(), asked);
    EXPECT_TRUE(sink.onOwnerThread);
    std::map<uint16_t, std::vector<FetchEvent>> byDevice;
    for (const FetchEvent& event : sink.events) {
        byDevice[event.port].push_back(event);
    }
    for (const auto& f : fetchers) {
        SCOPED_TRACE(f->peer.port());
        const std::vector<FetchEvent>& events = byDevice[f->peer.port()];
        ASSERT_EQ(events.size(), f->asked);
        EXPECT_EQ(events.front().kind, FetchEventKind::Header);
        for (size_t i = 1; i < events.size(); ++i) {
            EXPECT_EQ(events[i].kind, FetchEventKind::Piece);
            const uint64_t offset = (i - 1) * 512;
            EXPECT_EQ(events[i].percent, offset >= kLength ? 100 : offset * 100 / kLength);
        }
    }
    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(std::accumulate(received.begin(), received.end(), uint64_t{0}), asked);
    EXPECT_GE(std::count_if(received.begin(), received.end(), [](uint64_t n) { return n > 0; }), 2)
        << "the kernel spread 32 devices over the threads";
}

TEST_F(ServicePoolTest, StopHandsOverTheEventsTheTimerHadNotYetDelivered) {
    constexpr int kRequests = 150;
    ASSERT_TRUE(pool.Start(OnLoopback(0), 2));
    LoopbackUdp device;
    for (int i = 0; i < kRequests; ++i) {
        device.SendTo(pool.BoundPort(), PieceRequest(static_cast<uint32_t>(i)));
    }
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    const auto receivedAll = [&] {
        uint64_t received = 0;
        for (const CServicePool::ThreadLoad& load : pool.LoadByThread()) {
            received += load.received;
        }
        return received == kRequests;
    };
    while (!receivedAll() && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // no event loop: no drains
    }
    ASSERT_TRUE(receivedAll());
    EXPECT_TRUE(sink.events.empty());
    pool.Stop();
    ASSERT_EQ(sink.events.size(), static_cast<size_t>(kRequests));
    for (int i = 0; i < kRequests; ++i) {
        EXPECT_EQ(sink.events[static_cast<size_t>(i)].percent, uint32_t(i) * 100 / kFirmwareLength);
    }
}

// A module told while the threads run is answered from then on: they read the filter as it is.
TEST_F(ServicePoolTest, ARequesterAllowedWhileTheThreadsRunIsAnsweredFromThenOn) {
    CRequesterFilter filter;
    filter.Limit();
    CServicePool limited(image.image, sink, &filter);
    ASSERT_TRUE(limited.Start(OnLoopback(0), 2));
    LoopbackUdp device;
    device.SendTo(limited.BoundPort(), PieceRequest(0));
    ASSERT_TRUE(PumpUntil([&] { return !sink.events.empty(); }));
    EXPECT_EQ(sink.events.back().kind, FetchEventKind::Unserved);
    EXPECT_FALSE(device.Receive(200)) << "nobody is allowed yet";

    filter.AllowNetwork(LoopbackIpv4(), 8);
    device.SendTo(limited.BoundPort(), PieceRequest(0));
    EXPECT_TRUE(device.Receive());
    ASSERT_TRUE(PumpUntil([&] { return sink.events.size() >= 2; }));
    EXPECT_EQ(sink.events.back().kind, FetchEventKind::Piece);
}

}  // namespace
