#include <QLocalServer>
#include <QLocalSocket>

#include "platform/instance/instance_channel.h"
#include "platform/instance/instance_listener.h"
#include "platform/instance/instance_peer.h"

namespace {
constexpr int kConnectTimeoutMs = 1000;
}  // namespace

// A named pipe that admits only this user, served by QtNetwork's local server.
struct InstanceListener::State {
    explicit State(InstanceChannel& owner) : channel(owner) {
        server.setSocketOptions(QLocalServer::UserAccessOption);
        QObject::connect(&server, &QLocalServer::newConnection, &server,
                         [this] { OnConnection(); });
    }

    void OnConnection() {
        while (QLocalSocket* peer = server.nextPendingConnection()) {
            QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            if (!PeerIsSameUser(peer->socketDescriptor())) {
                peer->abort();
                continue;
            }
            QObject::connect(peer, &QLocalSocket::readyRead, peer,
                             [this, peer] { OnRequest(peer); });
            if (peer->bytesAvailable() > 0) {
                OnRequest(peer);
            }
        }
    }

    void OnRequest(QLocalSocket* peer) {
        if (!peer->canReadLine()) {
            if (peer->bytesAvailable() > kInstanceMessageLimit) {
                peer->abort();
            }
            return;
        }
        const QByteArray answer = channel.Answer(peer->readLine(kInstanceMessageLimit));
        if (answer.isEmpty()) {
            peer->abort();
            return;
        }
        peer->write(answer);
        peer->disconnectFromServer();
    }

    InstanceChannel& channel;
    QLocalServer server;
};

InstanceListener::InstanceListener(InstanceChannel& channel)
    : m_state(std::make_unique<State>(channel)) {}

InstanceListener::~InstanceListener() = default;

bool InstanceListener::Listen(const QString& path) {
    // Whoever holds the lock owns the name, so a pipe left by a crashed copy can go.
    QLocalServer::removeServer(path);
    return m_state->server.listen(path);
}

QString AskRunningCopyToActivate(const QString& path) {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(kConnectTimeoutMs)) {
        return {};
    }
    socket.write(kInstanceActivateRequest);
    socket.flush();
    QByteArray answer;
    while (!answer.endsWith('\n') && socket.waitForReadyRead(kInstanceAnswerTimeoutMs)) {
        answer += socket.read(kInstanceMessageLimit - answer.size());
        if (answer.size() >= kInstanceMessageLimit) {
            break;
        }
    }
    return QString::fromUtf8(answer).trimmed();
}
