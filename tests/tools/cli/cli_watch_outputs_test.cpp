// Where watch's lines and metrics go: the journal's priority prefix on its own stream only, the
// event lines for people, the metrics file replaced whole, and /metrics served alone.
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "tools/cli/journal_stream.h"
#include "tools/cli/metrics_outputs.h"
#include "tools/cli/watch_event_line.h"

namespace {

TEST(JournalStream, OnlyTheStreamJournalStreamNamesIsTheJournal) {
    QTemporaryDir dir;
    FILE* journal = std::fopen(QDir(dir.path()).filePath(QStringLiteral("a")).toUtf8(), "w");
    FILE* other = std::fopen(QDir(dir.path()).filePath(QStringLiteral("b")).toUtf8(), "w");
    ASSERT_TRUE(journal && other);
    struct stat status {};
    ASSERT_EQ(fstat(fileno(journal), &status), 0);
    const std::string named = std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
    for (const auto& [value, expected] : {std::pair<const char*, bool>{nullptr, false},
                                          {named.c_str(), true},
                                          {(named + "x").c_str(), false},
                                          {"", false},
                                          {"12", false}}) {
        if (value == nullptr) {
            unsetenv("JOURNAL_STREAM");
        } else {
            setenv("JOURNAL_STREAM", value, 1);
        }
        EXPECT_EQ(IsJournalStream(journal), expected) << (value ? value : "(unset)");
        EXPECT_FALSE(IsJournalStream(other)) << (value ? value : "(unset)");
    }
    unsetenv("JOURNAL_STREAM");
    std::fclose(journal);
    std::fclose(other);
}

TEST(JournalStream, EveryLineGetsThePriorityOnlyWhenPrefixed) {
    EXPECT_EQ(WithPriority("silent a\nsilent b\n", kPriorityWarning, true),
              "<4>silent a\n<4>silent b\n");
    EXPECT_EQ(WithPriority("no end", kPriorityError, true), "<3>no end");
    EXPECT_EQ(WithPriority("silent a\n", kPriorityWarning, false), "silent a\n");
}

TEST(WatchEventLine, TextShowsTheChangeAndNothingAModuleHidesInIt) {
    WatchEvent drift;
    drift.kind = WatchEventKind::kDrift;
    drift.timeMs = 1'800'000'000'123;
    drift.interface = "lan1";
    drift.mac = "02:00:31:00:00:01";
    drift.ip = "10.0.0.7";
    drift.field = "name";
    drift.from = "Press_1";
    drift.to = "P\x1b[2J";
    EXPECT_EQ(WatchEventText(drift, true).toStdString(),
              "2027-01-15T08:00:00.123Z drift lan1 02:00:31:00:00:01 10.0.0.7: name planned "
              "Press_1, seen P\\x1b[2J\n");
    WatchEvent conflict;
    conflict.kind = WatchEventKind::kConflict;
    conflict.interface = "lan1";
    conflict.ip = "10.0.0.7";
    conflict.macs = {"02:00:31:00:00:01", "02:00:31:00:00:02"};
    EXPECT_EQ(WatchEventText(conflict, false).toStdString(),
              "conflict lan1 10.0.0.7: 02:00:31:00:00:01, 02:00:31:00:00:02\n");
    EXPECT_EQ(WatchEventJson(conflict).toStdString(),
              "{\"time\": \"1970-01-01T00:00:00.000Z\", \"event\": \"conflict\", \"interface\": "
              "\"lan1\", \"mac\": \"\", \"ip\": \"10.0.0.7\", \"name\": \"\", \"model\": \"\", "
              "\"version\": \"\", \"field\": \"\", \"old\": \"\", \"new\": \"\", \"macs\": "
              "[\"02:00:31:00:00:01\", \"02:00:31:00:00:02\"]}\n");
}

TEST(MetricsOutputs, ListenAddressesAreAddressAndPort) {
    for (const auto& [text, ok, port] : {std::tuple{"127.0.0.1:9871", true, 9871},
                                         {"[::1]:9871", true, 9871},
                                         {"0.0.0.0:1", true, 1},
                                         {"127.0.0.1", false, 0},
                                         {"127.0.0.1:0", false, 0},
                                         {"127.0.0.1:65536", false, 0},
                                         {"::1:9871", false, 0},
                                         {"host:9871", false, 0},
                                         {":9871", false, 0},
                                         {"127.0.0.1:98x", false, 0}}) {
        QHostAddress address;
        quint16 parsed = 0;
        EXPECT_EQ(ParseListenAddress(QString::fromLatin1(text), address, parsed), ok) << text;
        if (ok) {
            EXPECT_EQ(parsed, port) << text;
        }
    }
}

TEST(MetricsOutputs, TheFileIsReplacedWholeOrTheReasonSaid) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("vemo.prom"));
    QString reason;
    ASSERT_TRUE(ReplaceMetricsFile(path, "vemo_modules 1\n", reason)) << reason.toStdString();
    ASSERT_TRUE(ReplaceMetricsFile(path, "vemo_modules 2\n", reason)) << reason.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("vemo_modules 2\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("vemo.prom")})
        << "nothing left beside it";
    EXPECT_FALSE(ReplaceMetricsFile(path + QStringLiteral("/no/such"), "x", reason));
    EXPECT_FALSE(reason.isEmpty());
}

// One request on a fresh connection: what came back before the server closed it or the time
// ran out.
QByteArray Exchange(quint16 port, const QByteArray& request) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000)) {
        return "(no connection)";
    }
    socket.write(request);
    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000 && socket.state() == QAbstractSocket::ConnectedState) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        socket.waitForReadyRead(50);
        answer += socket.readAll();
        if (answer.contains("\r\n\r\n") && answer.contains("vemo_modules")) {
            break;
        }
        if (answer.startsWith("HTTP/1.1 404")) {
            break;
        }
    }
    return answer + socket.readAll();
}

TEST(MetricsOutputs, OnlyGetOfMetricsIsServedAndEverythingElseIs404) {
    CMetricsServer server;
    QString reason;
    ASSERT_TRUE(server.Listen(QHostAddress::LocalHost, 0, reason)) << reason.toStdString();
    server.Serve("vemo_modules 3\n");
    const QByteArray metrics = Exchange(server.Port(), "GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_TRUE(metrics.startsWith("HTTP/1.1 200")) << metrics.toStdString();
    EXPECT_TRUE(metrics.contains("text/plain; version=0.0.4")) << metrics.toStdString();
    EXPECT_TRUE(metrics.endsWith("vemo_modules 3\n")) << metrics.toStdString();
    for (const char* request :
         {"GET / HTTP/1.1\r\nHost: x\r\n\r\n", "GET /metrics/x HTTP/1.1\r\nHost: x\r\n\r\n",
          "POST /metrics HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n",
          "DELETE /metrics HTTP/1.1\r\nHost: x\r\n\r\n"}) {
        EXPECT_TRUE(Exchange(server.Port(), request).startsWith("HTTP/1.1 404")) << request;
    }
    // Headers without end: the connection is closed once they pass what a request could hold,
    // and the server goes on serving.
    const QByteArray endless = "GET /metrics HTTP/1.1\r\nX: " + QByteArray(200'000, 'a');
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(Exchange(server.Port(), endless).contains("vemo_modules"));
    EXPECT_LT(clock.elapsed(), 9000) << "closed, not left to time out";
    EXPECT_TRUE(Exchange(server.Port(), "GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n")
                    .endsWith("vemo_modules 3\n"));
}

}  // namespace
