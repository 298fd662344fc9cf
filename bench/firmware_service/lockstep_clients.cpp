/*
 * Drives many UDP clients against one loopback port, each sending its next request when the reply
 * to the last has come. RunLockstepClients gives each client a socket and a fetch, deals the
 * clients out to driver threads and starts them at a common moment. Each thread waits on its share
 * with epoll; a fetch chooses the requests and keeps the replies. Replies are verified after the
 * threads have been joined, so checking them adds nothing to the measured time.
 */
#include "bench/firmware_service/lockstep_clients.h"

#include <arpa/inet.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {
constexpr size_t kSpareReplies = 64;  // room for answers to requests asked again
}

// The whole transcript is allocated and written here, so Keep does no more than copy into memory
// that already exists.
ILockstepFetch::ILockstepFetch(size_t expectedReplies)
    : m_transcript((expectedReplies + kSpareReplies) * kMaxReply, 0xA5),
      m_capacity(expectedReplies + kSpareReplies) {
    m_sizes.reserve(m_capacity);
}

// Reply i takes the slot at i * kMaxReply, whatever its size. A full transcript or an oversized
// reply answers false, which Drain turns into a failed client.
bool ILockstepFetch::Keep(const uint8_t* reply, size_t size) {
    if (m_sizes.size() == m_capacity || size > kMaxReply) {
        return false;
    }
    std::memcpy(m_transcript.data() + m_sizes.size() * kMaxReply, reply, size);
    m_sizes.push_back(static_cast<uint16_t>(size));
    return true;
}

// The index must be below the number of kept replies. The span points into the transcript, so it
// mustn't outlive the fetch.
std::span<const uint8_t> ILockstepFetch::Kept(size_t i) const {
    return {m_transcript.data() + i * kMaxReply, m_sizes[i]};
}

namespace {

using Clock = std::chrono::steady_clock;

// Enough that the clients outpace a service on four threads.
constexpr int kMaxDriverThreads = 8;
// Five requests are repeated, a second apart; the sixth silent wait in a row gives the client up,
// after about 6 s.
constexpr int kResendAfterMs = 1000;
constexpr int kMaxResends = 5;

// During the run a client belongs to one driver thread, so its fields need no lock.
struct Client {
    int fd = -1;
    sockaddr_in peer{};
    std::unique_ptr<ILockstepFetch> fetch;
    std::array<uint8_t, ILockstepFetch::kMaxRequest> request{};
    size_t requestSize = 0;
    int resends = 0;
    bool done = false;
    bool failed = false;
};

void SendRequest(const Client& client) {
    sendto(client.fd, client.request.data(), client.requestSize, 0,
           reinterpret_cast<const sockaddr*>(&client.peer), sizeof client.peer);
}

// Takes every waiting reply of one client; answers false once the client is finished.
bool Drain(Client& client) {
    std::array<uint8_t, 2048> reply;
    for (;;) {
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n = recvfrom(client.fd, reply.data(), reply.size(), MSG_DONTWAIT,
                                   reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n < 0) {
            // Nothing more is waiting: the client goes back to epoll, still running.
            return true;
        }
        // Later requests go to wherever the reply came from, as a TFTP server answers from a new
        // port for each transfer.
        client.peer = from;
        client.resends = 0;
        if (!client.fetch->Keep(reply.data(), static_cast<size_t>(n))) {
            client.failed = true;
            client.done = true;
            return false;
        }
        client.requestSize =
            client.fetch->Next(reply.data(), static_cast<size_t>(n), client.request.data());
        if (client.requestSize > 0) {
            SendRequest(client);
        }
        // A fetch ends in one of two ways: with no further request, or with a last one that is
        // sent but whose answer isn't awaited.
        if (client.requestSize == 0 || client.fetch->lastRequest) {
            client.done = true;
            return false;
        }
    }
}

// Drives its share of the clients until each has finished or given up.
void Drive(std::vector<Client*> clients, Clock::time_point start, Clock::time_point& finished) {
    const int epoll = epoll_create1(0);
    for (size_t i = 0; i < clients.size(); ++i) {
        epoll_event event{};
        event.events = EPOLLIN;
        // The event carries the client's index in this share, which leads back to it when its
        // socket becomes readable.
        event.data.u64 = i;
        epoll_ctl(epoll, EPOLL_CTL_ADD, clients[i]->fd, &event);
    }
    // The sockets are registered before the common start, so that work stays out of the timed
    // part.
    std::this_thread::sleep_until(start);
    for (Client* client : clients) {
        client->requestSize = client->fetch->Start(client->request.data());
        SendRequest(*client);
    }
    size_t running = clients.size();
    std::array<epoll_event, 64> events;
    while (running > 0) {
        const int ready = epoll_wait(epoll, events.data(), events.size(), kResendAfterMs);
        // The timeout means that no client of this share heard anything for kResendAfterMs, so all
        // the unfinished ones ask again.
        if (ready <= 0) {
            for (Client* client : clients) {  // nothing heard for a while: ask again
                if (!client->done && ++client->resends > kMaxResends) {
                    client->failed = true;
                    client->done = true;
                    --running;
                } else if (!client->done) {
                    SendRequest(*client);
                }
            }
            continue;
        }
        for (int e = 0; e < ready; ++e) {
            Client& client = *clients[events[e].data.u64];
            // The done test comes first so that a datagram arriving after the end can't count the
            // client out twice.
            if (!client.done && !Drain(client)) {
                --running;
            }
        }
    }
    finished = Clock::now();
    close(epoll);
}

}  // namespace

// Needs at least one client, because the time is taken from the thread that finished last.
LockstepRun RunLockstepClients(uint16_t port, int clients, const FetchFactory& makeFetch) {
    std::vector<Client> all(static_cast<size_t>(clients));
    for (Client& client : all) {
        client.fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(client.fd, reinterpret_cast<const sockaddr*>(&local), sizeof local);
        client.peer = local;
        client.peer.sin_port = htons(port);
        client.fetch = makeFetch();
    }
    const int threads = std::min(clients, kMaxDriverThreads);
    std::vector<std::vector<Client*>> shares(static_cast<size_t>(threads));
    for (size_t i = 0; i < all.size(); ++i) {
        // Dealt out in turn: with 10 clients on 8 threads, the first two threads get two each. The
        // pointers stay valid because `all` is never resized.
        shares[i % shares.size()].push_back(&all[i]);
    }
    const auto start = Clock::now() + std::chrono::milliseconds(20);
    std::vector<Clock::time_point> finished(shares.size());
    std::vector<std::thread> drivers;
    for (size_t t = 0; t < shares.size(); ++t) {
        // Each thread writes its finish time to its own element, and the joins below make the
        // values ready to read.
        drivers.emplace_back(Drive, shares[t], start, std::ref(finished[t]));
    }
    for (std::thread& driver : drivers) {
        driver.join();
    }
    LockstepRun run;
    run.seconds =
        std::chrono::duration<double>(*std::max_element(finished.begin(), finished.end()) - start)
            .count();
    for (Client& client : all) {
        // Counts replies kept, so a request sent again without an answer adds nothing.
        run.requests += client.fetch->KeptCount();
        run.failedClients += client.failed || !client.fetch->Verify() ? 1 : 0;
        close(client.fd);
    }
    return run;
}
