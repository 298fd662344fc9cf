#include "protocol/device_socket_list.h"

#include "protocol/device_socket.h"
#include "protocol/protocol_logging.h"

CDeviceSocketList::CDeviceSocketList(IDeviceSink& sink) : m_sink(&sink) {}

CDeviceSocketList::~CDeviceSocketList() {
    for (CDeviceSocket* socket : m_sockets) {
        delete socket;
    }
    m_sockets.clear();
}

void CDeviceSocketList::CreateSockets() {
    std::vector<NetworkInfo_tag> interfaces;
    EnumNetworkInfo(interfaces);
    CreateSockets(interfaces);
}

void CDeviceSocketList::CreateSockets(const std::vector<NetworkInfo_tag>& interfaces) {
    for (const NetworkInfo_tag& network : interfaces) {
        auto* socket = new CDeviceSocket(*m_sink);
        m_sockets.push_back(socket);
        socket->SetArrivalResolver(
            [this, socket](uint32_t arrival) { return SocketForArrival(arrival, socket); });
        socket->Open(network.ifIndex);
    }
    // Devices that answer to the group send to the device port on their own link; only the one
    // socket bound to that port can read them, so it listens on every interface.
    for (CDeviceSocket* socket : m_sockets) {
        if (socket->m_hSocket >= 0 && socket->BoundPort() == PreferredDevicePort()) {
            for (const NetworkInfo_tag& network : interfaces) {
                socket->JoinGroupOn(network.ifIndex);
            }
            return;
        }
    }
    if (!m_sockets.empty()) {
        qCInfo(lcProtocol) << "no socket got the device port" << PreferredDevicePort()
                           << "(another program holds it): answers sent to the group are missed";
    }
}

void CDeviceSocketList::ScanStart() {
    for (CDeviceSocket* socket : m_sockets) {
        socket->m_bScan = 1;
        // A zero delay makes the next ScanStep send at once.
        socket->m_nScanDelay = 0;
    }
}

void CDeviceSocketList::ScanStop() {
    for (CDeviceSocket* socket : m_sockets) {
        socket->m_bScan = 0;
        socket->LogReceiveSummary();
    }
}

void CDeviceSocketList::ScanStep() {
    for (CDeviceSocket* socket : m_sockets) {
        if (!socket->m_bScan) {
            continue;
        }
        if (socket->m_nScanDelay == 0) {
            // A request on tick 1 sets 3, ticks 2 to 4 count down to 0, and tick 5 sends again:
            // one request every four ticks.
            socket->m_nScanDelay = 3;
            socket->SendScanRequest();
        } else {
            --socket->m_nScanDelay;
        }
    }
}

void CDeviceSocketList::SendUpdateAll(uint16_t servicePort, std::span<const uint8_t> version,
                                      std::span<const uint8_t> applicableModel) {
    for (CDeviceSocket* socket : m_sockets) {
        // Sockets that did not join their group send nothing, so no check is needed here.
        socket->SendUpdateAll(servicePort, version, applicableModel);
    }
}

CDeviceSocket* CDeviceSocketList::SocketForArrival(uint32_t arrivalIfIndex,
                                                   CDeviceSocket* receiver) const {
    if (arrivalIfIndex == 0) {
        return receiver;
    }
    for (CDeviceSocket* socket : m_sockets) {
        // Sockets that failed to open match as well, since Open stores the index first. If two
        // share an index, the earlier one is returned.
        if (socket->m_dwInterfaceIndex == arrivalIfIndex) {
            return socket;
        }
    }
    return receiver;
}

void CDeviceSocketList::DeliverTo(IDeviceSink& sink) {
    m_sink = &sink;
    for (CDeviceSocket* socket : m_sockets) {
        socket->DeliverTo(sink);
    }
}
