#include "tools/cli/service_session.h"

#include <QFile>
#include <cstdio>

#include "firmware/codec/image_digest.h"
#include "firmware/update_job.h"
#include "tools/cli/display_text.h"
#include "tools/cli/image_problem.h"
#include "tools/cli/loaded_image.h"
#include "tools/cli/port_holder.h"
#include "tools/cli/scan_options.h"

namespace {

QString WhyPortIsUnavailable(uint16_t port) {
    const QString anyPort = QStringLiteral("give --port 0 to take any free port");
    const UdpPortHold hold = WhyUdpPortIsUnavailable(port);
    if (!hold.inUse) {
        return QStringLiteral("UDP port %1 cannot be bound: %2; %3")
            .arg(port)
            .arg(QString::fromLocal8Bit(hold.reason), anyPort);
    }
    if (hold.holders.empty()) {
        return QStringLiteral("UDP port %1 is taken by another program; stop it, or %2")
            .arg(port)
            .arg(anyPort);
    }
    return QStringLiteral("UDP port %1 is held by %2; stop it, or %3")
        .arg(port)
        .arg(VisibleText(QString::fromLocal8Bit(hold.holders)), anyPort);
}

}  // namespace

void AddExpectSha256Option(QCommandLineParser& parser) {
    parser.addOption({QStringLiteral("expect-sha256"),
                      QStringLiteral("Refuse an image file whose SHA-256 is not HEX."),
                      QStringLiteral("HEX")});
}

bool ReadExpectSha256Option(const QCommandLineParser& parser, const char* command,
                            std::optional<std::string>& out) {
    const QString option = QStringLiteral("expect-sha256");
    if (!parser.isSet(option)) {
        return true;
    }
    out = ParseSha256Hex(parser.value(option).toStdString());
    if (!out) {
        PrintError(QStringLiteral("vemo-cli %1: --expect-sha256 takes the 64 hexadecimal digits "
                                  "of a SHA-256, not '%2'\n")
                       .arg(QLatin1String(command), VisibleText(parser.value(option))));
        return false;
    }
    return true;
}

bool LoadServiceImage(FirmwareImage_tag& image, const QString& path, const char* command,
                      const std::optional<std::string>& expectedSha256) {
    std::string info;
    if (!LoadImageFile(QFile::encodeName(path).toStdString(), image, info)) {
        PrintError(QStringLiteral("vemo-cli %1: %2\n")
                       .arg(QLatin1String(command), ImageProblem(path, !info.empty())));
        return false;
    }
    const std::string digest = ImageSha256(image);
    if (expectedSha256 && digest != *expectedSha256) {
        PrintError(QStringLiteral("vemo-cli %1: '%2' has SHA-256 %3, not the %4 expected; "
                                  "nothing sent\n")
                       .arg(QLatin1String(command), VisibleText(path),
                            QString::fromStdString(digest),
                            QString::fromStdString(*expectedSha256)));
        return false;
    }
    return true;
}

void AddServicePortOption(QCommandLineParser& parser) {
    parser.addOption({QStringLiteral("port"),
                      QStringLiteral("UDP port of the firmware service (0: any free port)."),
                      QStringLiteral("N")});
}

bool ReadServicePortOption(const QCommandLineParser& parser, const char* command,
                           const ServicePortChoice& absent, ServicePortChoice& out) {
    if (!parser.isSet(QStringLiteral("port"))) {
        out = absent;
        return true;
    }
    bool ok = false;
    const uint port = parser.value(QStringLiteral("port")).toUInt(&ok);
    if (!ok || port > 0xFFFF) {
        PrintError(
            QStringLiteral("vemo-cli %1: --port takes a port number from 0 to 65535, not "
                           "'%2'\n")
                .arg(QLatin1String(command), VisibleText(parser.value(QStringLiteral("port")))));
        return false;
    }
    out = absent;
    out.port = port == 0 ? UPDATE_SERVICE_PORT : static_cast<uint16_t>(port);
    out.fallBackToAny = port == 0;
    return true;
}

void PrintServiceStarted(uint16_t port, FILE* out) {
    std::fputs(QStringLiteral("firmware service on UDP port %1\n").arg(port).toUtf8().constData(),
               out);
    std::fflush(out);
}

void PrintServicePortUnavailable(const char* command, const ServicePortChoice& choice) {
    const QString prefix = QStringLiteral("vemo-cli %1: ").arg(QLatin1String(command));
    if (choice.fallBackToAny || choice.port == 0) {
        PrintError(prefix + QStringLiteral("the firmware service could not open a UDP socket\n"));
        return;
    }
    PrintError(prefix + WhyPortIsUnavailable(choice.port) + u'\n');
}

bool ServeImage(CUpdateJob& job, FirmwareImage_tag image, const char* command,
                const ServicePortChoice& port, unsigned threads, FILE* portLine) {
    if (!job.ServeOnThreads(std::move(image), port, threads)) {
        PrintServicePortUnavailable(command, port);
        return false;
    }
    PrintServiceStarted(job.ServicePort(), portLine);
    return true;
}
