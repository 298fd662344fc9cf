#include "tools/cli/scan_session.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>

#include "tools/cli/cli_logging.h"

namespace {

constexpr int kTickMs = 1000;

}  // namespace

CScanSession::CScanSession() {
    SetDeviceSink(this);
}

CScanSession::~CScanSession() {
    SetDeviceSink(nullptr);
}

bool CScanSession::Open(const QString& onlyInterface) {
    EnumNetworkInfo(m_interfaces);
    if (!onlyInterface.isEmpty()) {
        const std::string wanted = onlyInterface.toStdString();
        std::erase_if(m_interfaces,
                      [&](const NetworkInfo_tag& network) { return network.name != wanted; });
        if (m_interfaces.empty()) {
            qCInfo(lcCli).noquote() << "no usable interface is named" << onlyInterface;
            return false;
        }
    }
    qCDebug(lcCli) << "scanning on" << m_interfaces.size() << "interface(s)";
    m_sockets.CreateSockets(m_interfaces);
    return true;
}

void CScanSession::RunCycle(int ticks) {
    QEventLoop loop;
    QTimer timer;
    int ticked = 0;
    const auto tick = [&] {
        if (ticked == ticks) {
            m_sockets.ScanStop();
            timer.stop();
            loop.quit();
            return;
        }
        m_sockets.ScanStep();
        ++ticked;
    };
    QObject::connect(&timer, &QTimer::timeout, &loop, tick);
    m_sockets.ScanStart();
    tick();
    timer.start(kTickMs);
    loop.exec();
    // Whatever arrived with the last tick is still waiting on the sockets.
    QCoreApplication::processEvents();
    qCDebug(lcCli) << "scan cycle of" << ticks << "s ended with" << m_devices.Records().size()
                   << "module(s)";
}

void CScanSession::AddDevice(const DeviceInfo_tag& device) {
    m_devices.AddOrUpdate(device);
}

bool OpenAndScan(CScanSession& session, const ScanOptions& options, const char* command) {
    if (!session.Open(options.interface)) {
        PrintError(QStringLiteral("vemo-cli %1: no usable interface named '%2'\n")
                       .arg(QLatin1String(command), options.interface));
        return false;
    }
    session.RunCycle(options.seconds);
    return true;
}

const NetworkInfo_tag* CScanSession::InterfaceOf(const CDeviceSocket* socket) const {
    const auto& sockets = m_sockets.m_sockets;
    const auto found = std::find(sockets.begin(), sockets.end(), socket);
    if (found == sockets.end()) {
        return nullptr;
    }
    return &m_interfaces[static_cast<size_t>(found - sockets.begin())];
}
