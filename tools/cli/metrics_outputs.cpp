#include "tools/cli/metrics_outputs.h"

#include <QHttpServer>
#include <QHttpServerResponse>
#include <QSaveFile>
#include <QTcpServer>
#include <memory>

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
    auto* tcp = new QTcpServer(m_server.get());  // the HTTP server's child, like its others
    if (!tcp->listen(address, port)) {
        reason = tcp->errorString();
        delete tcp;
        return false;
    }
    m_server->bind(tcp);
    m_port = tcp->serverPort();
    return true;
}
