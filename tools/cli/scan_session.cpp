#include "tools/cli/scan_session.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>
#include <algorithm>

#include "protocol/device_socket.h"
#include "tools/cli/cli_logging.h"
#include "tools/cli/command.h"

namespace {

constexpr int kTickMs = 1000;

}  // namespace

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

void CScanSession::ScanUntil(int ticks, std::function<bool(const DeviceInfo_tag&)> settled) {
    QEventLoop loop;
    m_loop = &loop;
    m_settled = std::move(settled);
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
    m_sockets.ScanStop();
    m_loop = nullptr;
    // Whatever arrived with the last tick is still waiting on the sockets.
    QCoreApplication::processEvents();
    m_settled = nullptr;
    qCDebug(lcCli) << "scan cycle of" << ticks << "s ended with" << m_devices.Records().size()
                   << "module(s)";
}

void CScanSession::AddDevice(const DeviceInfo_tag& device) {
    const size_t before = m_devices.Count();
    const int index = m_devices.AddOrUpdate(device);
    if (m_onAnswer) {
        const DeviceInfo_tag* stored = index >= 0 ? &m_devices[static_cast<size_t>(index)]
                                                  : m_devices.Find(device.socket, device.mac);
        if (stored != nullptr) {
            m_onAnswer(static_cast<size_t>(stored - m_devices.Records().data()), *stored);
        }
    }
    if (index < 0) {
        return;
    }
    const DeviceInfo_tag& stored = m_devices[static_cast<size_t>(index)];
    if (m_onNewDevice && m_devices.Count() > before) {
        m_onNewDevice(stored);
    }
    if (m_settled && m_loop != nullptr && m_settled(stored)) {
        m_loop->quit();
    }
}

size_t CScanSession::OpenSockets() const {
    return static_cast<size_t>(
        std::count_if(m_sockets.m_sockets.begin(), m_sockets.m_sockets.end(),
                      [](const CDeviceSocket* socket) { return socket->m_hSocket >= 0; }));
}

namespace {

QString InterfaceNames(const std::vector<NetworkInfo_tag>& interfaces) {
    QStringList names;
    for (const NetworkInfo_tag& network : interfaces) {
        names << QString::fromStdString(network.name);
    }
    return names.isEmpty() ? QStringLiteral("none") : names.join(QStringLiteral(", "));
}

}  // namespace

bool OpenAndScan(CScanSession& session, const ScanOptions& options, const char* command,
                 int& exitStatus) {
    if (!OpenForScan(session, options.interface, command, exitStatus)) {
        return false;
    }
    session.RunCycle(options.seconds);
    return true;
}

bool OpenForScan(CScanSession& session, const QString& onlyInterface, const char* command,
                 int& exitStatus) {
    const QString prefix = QStringLiteral("vemo-cli %1: ").arg(QLatin1String(command));
    if (!session.Open(onlyInterface)) {
        std::vector<NetworkInfo_tag> all;
        EnumNetworkInfo(all);
        PrintError(prefix + QStringLiteral("no usable IPv4 interface is named '%1'; the usable "
                                           "ones are: %2\n")
                                .arg(onlyInterface, InterfaceNames(all)));
        exitStatus = kExitInvalidInput;
        return false;
    }
    if (session.InterfaceCount() == 0) {
        PrintError(prefix + QStringLiteral("no Ethernet or wireless interface with an IPv4 "
                                           "address to scan; nothing sent\n"));
        exitStatus = kExitNothingFound;
        return false;
    }
    if (session.OpenSockets() == 0) {
        PrintError(prefix + QStringLiteral("no UDP socket could be opened on any interface; "
                                           "nothing sent\n"));
        exitStatus = kExitNoPort;
        return false;
    }
    return true;
}

bool OpenAndScan(CScanSession& session, const ScanOptions& options, const char* command) {
    int ignored = 0;
    return OpenAndScan(session, options, command, ignored);
}

const NetworkInfo_tag* CScanSession::InterfaceOf(const CDeviceSocket* socket) const {
    const auto& sockets = m_sockets.m_sockets;
    const auto found = std::find(sockets.begin(), sockets.end(), socket);
    if (found == sockets.end()) {
        return nullptr;
    }
    return &m_interfaces[static_cast<size_t>(found - sockets.begin())];
}
