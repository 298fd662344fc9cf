#include "tools/cli/metrics_outputs.h"

#include <QHttpServer>
#include <QHttpServerResponse>
#include <QSaveFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

namespace {

// A scrape is one short request; its line and headers fit in far less.
constexpr qint64 kMaxRequestBytes = 16 * 1024;
constexpr int kMaxConnections = 16;

// The HTTP server reads whatever a client sends into memory; this gives each connection a
// budget of bytes per request (renewed as a response goes out) and closes it once spent, and
// takes only so many connections at once. It counts bytes and knows nothing of HTTP.
class CBoundedTcpServer : public QTcpServer {
public:
    using QTcpServer::QTcpServer;

protected:
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor) || m_connections >= kMaxConnections) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        ++m_connections;
        auto spent = std::make_shared<qint64>(0);
        // Connected before the HTTP server's own slot: it sees each chunk before it is read.
        connect(socket, &QTcpSocket::readyRead, socket, [socket, spent] {
            *spent += socket->bytesAvailable();
            if (*spent > kMaxRequestBytes) {
                socket->abort();
            }
        });
        connect(socket, &QTcpSocket::bytesWritten, socket, [spent] { *spent = 0; });
        connect(
            socket, &QTcpSocket::disconnected, this, [this] { --m_connections; },
            Qt::SingleShotConnection);
        addPendingConnection(socket);
    }

private:
    int m_connections = 0;
};

}  // namespace

bool ReplaceMetricsFile(const QString& path, const std::string& text, QString& reason) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        reason = file.errorString();
        return false;
    }
    file.write(text.data(), static_cast<qint64>(text.size()));
    if (!file.commit()) {
        reason = file.errorString();
        return false;
    }
    return true;
}

bool ParseListenAddress(const QString& text, QHostAddress& address, quint16& port) {
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0) {
        return false;
    }
    QString host = text.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']')) {
        host = host.mid(1, host.size() - 2);
    } else if (host.contains(u':')) {
        return false;  // an IPv6 address needs its brackets
    }
    bool number = false;
    const uint value = text.mid(colon + 1).toUInt(&number);
    if (!number || value == 0 || value > 65535 || !address.setAddress(host)) {
        return false;
    }
    port = static_cast<quint16>(value);
    return true;
}

CMetricsServer::CMetricsServer()
    : m_server(std::make_unique<QHttpServer>()), m_text(std::make_shared<std::string>()) {
    m_server->route(QStringLiteral("/metrics"), QHttpServerRequest::Method::Get,
                    [text = m_text](const QHttpServerRequest&) {
                        return QHttpServerResponse(
                            QByteArrayLiteral("text/plain; version=0.0.4; charset=utf-8"),
                            QByteArray::fromStdString(*text));
                    });
}

CMetricsServer::~CMetricsServer() = default;

bool CMetricsServer::Listen(const QHostAddress& address, quint16 port, QString& reason) {
    auto* tcp = new CBoundedTcpServer(m_server.get());  // the HTTP server's child
    if (!tcp->listen(address, port)) {
        reason = tcp->errorString();
        delete tcp;
        return false;
    }
    m_server->bind(tcp);
    m_port = tcp->serverPort();
    return true;
}
