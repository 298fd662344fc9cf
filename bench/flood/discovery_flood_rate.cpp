#include "bench/flood/discovery_flood_rate.h"

#include <memory>

#include "protocol/codec/commands.h"
#include "protocol/device_socket.h"
#include "protocol/device_socket_list.h"
#include "tests/e2e/flood/device_list_sink.h"
#include "tests/e2e/flood/discovery_flood_mix.h"
#include "tests/e2e/flood/udp_endpoint.h"
#include "tools/devsim/module_identity.h"
#include "tools/lab/lab_network.h"

namespace {

constexpr uint32_t kModules = 40;
constexpr double kLimitSeconds = 60;

}  // namespace

std::optional<FloodRate> MeasureDiscoveryFlood(uint32_t count, int senderCount, std::string& why) {
    why = LabNetwork::UnavailableReason();
    if (!why.empty()) {
        return std::nullopt;
    }
    LabNetwork lab(1);
    if (!lab.Up()) {
        why = "the lab did not come up";
        return std::nullopt;
    }
    std::vector<DeviceInfo_tag> modules;
    for (uint32_t i = 0; i < kModules; ++i) {
        modules.push_back(MakeModule(i, 1));
    }
    std::vector<std::vector<uint8_t>> datagrams;
    datagrams.reserve(count);
    for (uint32_t index = 0; index < count; ++index) {
        datagrams.push_back(MakeDiscoveryFloodDatagram(index, modules).bytes);
    }

    std::vector<std::unique_ptr<UdpEndpoint>> flooders;
    const MakeSender makeSender = [&]() -> SendDatagram {
        NamespaceScope device(lab.DeviceNamespace(1));
        const UdpEndpoint* flooder =
            flooders.emplace_back(std::make_unique<UdpEndpoint>(Ipv4("10.77.1.2"))).get();
        return [flooder](const std::vector<uint8_t>& bytes) {
            return flooder->SendTo(Ipv4("10.77.1.1"), DEVICE_PORT, bytes);
        };
    };
    NamespaceScope pc(lab.PcNamespace());
    DeviceListSink list;
    CDeviceSocketList sockets(list);
    sockets.CreateSockets();
    if (sockets.m_sockets.size() != 1 || sockets.m_sockets[0]->BoundPort() != DEVICE_PORT) {
        why = "the discovery socket did not get the device port in the lab";
        return std::nullopt;
    }
    return MeasureFlood(datagrams, senderCount, makeSender, sockets.m_sockets[0]->m_hSocket,
                        kLimitSeconds);
}
