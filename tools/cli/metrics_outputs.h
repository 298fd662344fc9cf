#pragma once

#include <QHostAddress>
#include <QString>
#include <memory>
#include <string>

class QHttpServer;

// Where the watch's metrics go: a file that node_exporter's textfile collector reads, replaced
// whole so that a reader never sees half of it, and /metrics on one address for a scrape.

// Writes the file next to itself and renames it over the old one; false with the reason.
bool ReplaceMetricsFile(const QString& path, const std::string& text, QString& reason);

// "ADDR:PORT", "[ADDR6]:PORT"; false for anything else (port 1..65535).
bool ParseListenAddress(const QString& text, QHostAddress& address, quint16& port);

// GET /metrics and nothing else, on the one address given: any other path or method is 404.
// Requests are read by Qt HTTP Server; a connection that sends more than a request's line and
// headers could hold (16 KiB) before its answer is closed, and at most 16 are served at once.
class CMetricsServer {
public:
    CMetricsServer();
    ~CMetricsServer();
    CMetricsServer(const CMetricsServer&) = delete;
    CMetricsServer& operator=(const CMetricsServer&) = delete;

    // False with the system's reason when the address cannot be had.
    bool Listen(const QHostAddress& address, quint16 port, QString& reason);
    quint16 Port() const { return m_port; }  // the one bound, for a port 0 asked for
    // What the next scrape gets.
    void Serve(std::string text) { *m_text = std::move(text); }

private:
    std::unique_ptr<QHttpServer> m_server;
    std::shared_ptr<std::string> m_text;
    quint16 m_port = 0;
};
