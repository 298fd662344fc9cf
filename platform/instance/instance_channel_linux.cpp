#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstring>

#include "platform/instance/instance_channel.h"
#include "platform/instance/instance_listener.h"
#include "platform/instance/instance_peer.h"

// A plain Unix-domain stream socket in the user's private folder, driven by the event loop: this
// is all the channel needs, and it keeps the network library out of the window's start-up.

namespace {

// Peers served at once; more are turned away until one is done.
constexpr int kMaxPeers = 8;

class OwnedDescriptor {
public:
    explicit OwnedDescriptor(int fd = -1) : m_fd(fd) {}
    ~OwnedDescriptor() {
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    OwnedDescriptor(const OwnedDescriptor&) = delete;
    OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

bool SocketAddress(const QString& path, sockaddr_un& address) {
    const QByteArray native = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (native.isEmpty() || native.size() >= static_cast<qsizetype>(sizeof address.sun_path)) {
        return false;
    }
    std::memcpy(address.sun_path, native.constData(), static_cast<size_t>(native.size()));
    return true;
}

// One accepted connection: reads at most one request line, answers it and hangs up. A peer that
// sends too much, something else, or nothing in time is dropped.
class Peer : public QObject {
public:
    Peer(int fd, InstanceChannel& channel, QObject* parent)
        : QObject(parent), m_fd(fd), m_channel(channel), m_notifier(fd, QSocketNotifier::Read) {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] { OnReadable(); });
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this] { Finish({}); });
        m_deadline.start(kInstanceAnswerTimeoutMs);
    }

private:
    void OnReadable() {
        char buffer[kInstanceMessageLimit];
        const qsizetype room = kInstanceMessageLimit - m_received.size();
        const ssize_t n = recv(m_fd.Get(), buffer, static_cast<size_t>(room), MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            return;
        }
        if (n <= 0) {
            Finish({});
            return;
        }
        m_received.append(buffer, n);
        const qsizetype end = m_received.indexOf('\n');
        if (end >= 0) {
            Finish(m_channel.Answer(m_received.left(end + 1)));
        } else if (m_received.size() >= kInstanceMessageLimit) {
            Finish({});
        }
    }

    // Answers (when there is an answer) and hangs up; the object goes once its signal returns.
    void Finish(const QByteArray& answer) {
        m_notifier.setEnabled(false);
        m_deadline.stop();
        if (!answer.isEmpty()) {
            // A fresh connection's send buffer takes a short line whole.
            (void)send(m_fd.Get(), answer.constData(), static_cast<size_t>(answer.size()),
                       MSG_DONTWAIT | MSG_NOSIGNAL);
        }
        shutdown(m_fd.Get(), SHUT_RDWR);
        deleteLater();
    }

    OwnedDescriptor m_fd;
    InstanceChannel& m_channel;
    QSocketNotifier m_notifier;
    QTimer m_deadline;
    QByteArray m_received;
};

}  // namespace

struct InstanceListener::State {
    explicit State(InstanceChannel& owner) : channel(owner) {}

    ~State() {
        if (listening) {
            unlink(QFile::encodeName(path).constData());
        }
    }

    void OnConnection() {
        for (;;) {
            const int fd = accept4(socket->Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                return;
            }
            if (!PeerIsSameUser(fd) || peers.children().size() >= kMaxPeers) {
                close(fd);
                continue;
            }
            new Peer(fd, channel, &peers);
        }
    }

    InstanceChannel& channel;
    QString path;
    bool listening = false;
    std::unique_ptr<OwnedDescriptor> socket;
    std::unique_ptr<QSocketNotifier> notifier;
    QObject peers;  // the Peer objects being served
};

InstanceListener::InstanceListener(InstanceChannel& channel)
    : m_state(std::make_unique<State>(channel)) {}

InstanceListener::~InstanceListener() = default;

bool InstanceListener::Listen(const QString& path) {
    sockaddr_un address;
    if (m_state->listening || !SocketAddress(path, address)) {
        return false;
    }
    auto socket = std::make_unique<OwnedDescriptor>(
        ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    const int fd = socket->Get();
    // Whoever holds the lock owns the name, so a socket file left by a crashed copy can go.
    unlink(address.sun_path);
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return false;
    }
    // The folder is the user's alone already; the socket is too.
    if (chmod(address.sun_path, 0600) != 0 || listen(fd, kMaxPeers) != 0) {
        unlink(address.sun_path);
        return false;
    }
    m_state->path = path;
    m_state->listening = true;
    m_state->socket = std::move(socket);
    m_state->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(m_state->notifier.get(), &QSocketNotifier::activated, m_state->notifier.get(),
                     [state = m_state.get()] { state->OnConnection(); });
    return true;
}

QString AskRunningCopyToActivate(const QString& path) {
    sockaddr_un address;
    if (!SocketAddress(path, address)) {
        return {};
    }
    const OwnedDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    // A local connect either completes at once or fails (no listener, or its queue is full).
    if (socket.Get() < 0 ||
        connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return {};
    }
    const size_t requestSize = sizeof kInstanceActivateRequest - 1;
    if (send(socket.Get(), kInstanceActivateRequest, requestSize, MSG_NOSIGNAL) !=
        static_cast<ssize_t>(requestSize)) {
        return {};
    }
    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    while (!answer.endsWith('\n') && answer.size() < kInstanceMessageLimit) {
        const qint64 left = kInstanceAnswerTimeoutMs - clock.elapsed();
        pollfd ready{socket.Get(), POLLIN, 0};
        if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) <= 0) {
            break;
        }
        char buffer[kInstanceMessageLimit];
        const ssize_t n = recv(socket.Get(), buffer,
                               static_cast<size_t>(kInstanceMessageLimit - answer.size()), 0);
        if (n <= 0) {
            break;
        }
        answer.append(buffer, n);
    }
    return QString::fromUtf8(answer).trimmed();
}
