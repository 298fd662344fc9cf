#include "platform/instance/instance_channel.h"

#include <QLocalSocket>
#include <QWidget>

#include "platform/instance/instance_peer.h"

namespace {
constexpr char kActivateRequest[] = "activate\n";
constexpr int kConnectTimeoutMs = 1000;
constexpr int kAnswerTimeoutMs = 2000;
constexpr qint64 kMaxRequestBytes = 64;
}  // namespace

InstanceChannel::InstanceChannel(std::function<QWidget*()> mainWindow, QObject* parent)
    : QObject(parent), m_mainWindow(std::move(mainWindow)) {
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &InstanceChannel::OnConnection);
}

bool InstanceChannel::Listen(const QString& path) {
    // Whoever holds the lock owns the name, so a socket file left by a crashed copy can go.
    QLocalServer::removeServer(path);
    return m_server.listen(path);
}

void InstanceChannel::OnConnection() {
    while (QLocalSocket* peer = m_server.nextPendingConnection()) {
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        if (!PeerIsSameUser(peer)) {
            peer->abort();
            continue;
        }
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] { OnRequest(peer); });
        if (peer->bytesAvailable() > 0) {
            OnRequest(peer);
        }
    }
}

void InstanceChannel::OnRequest(QLocalSocket* peer) {
    if (!peer->canReadLine()) {
        if (peer->bytesAvailable() > kMaxRequestBytes) {
            peer->abort();
        }
        return;
    }
    const QByteArray request = peer->readLine(kMaxRequestBytes);
    if (request != kActivateRequest) {
        peer->abort();
        return;
    }
    QWidget* window = m_mainWindow();
    if (window == nullptr) {
        peer->write("no window\n");
    } else {
        BringWindowForward(window);
        const QPoint at = window->frameGeometry().topLeft();
        peer->write(QStringLiteral("moved %1 %2\n").arg(at.x()).arg(at.y()).toUtf8());
    }
    peer->disconnectFromServer();
}

QString AskRunningCopyToActivate(const QString& path) {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(kConnectTimeoutMs)) {
        return {};
    }
    socket.write(kActivateRequest);
    socket.flush();
    QByteArray answer;
    while (!answer.endsWith('\n') && socket.waitForReadyRead(kAnswerTimeoutMs)) {
        answer += socket.read(kMaxRequestBytes - answer.size());
        if (answer.size() >= kMaxRequestBytes) {
            break;
        }
    }
    return QString::fromUtf8(answer).trimmed();
}

void BringWindowForward(QWidget* window) {
    if (window->isMinimized()) {
        // Back to what it was before, maximised included.
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    }
    // Moving a maximised window would give it back its normal size.
    if (!window->isMaximized() && !window->isFullScreen()) {
        window->move(0, 0);
    }
    window->raise();
    window->activateWindow();
}
