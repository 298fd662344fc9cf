#include "tests/e2e/cli/crafted_module_sender.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "protocol/codec/commands.h"
#include "protocol/codec/reply_encoder.h"

CraftedModuleSender::CraftedModuleSender(const LabNetwork& lab, int device,
                                         const DeviceInfo_tag& module)
    : m_module(module) {
    const NamespaceScope inDevice(lab.DeviceNamespace(device));
    if (!inDevice.Entered()) {
        return;
    }
    m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ip_mreqn out{};
    out.imr_ifindex = static_cast<int>(if_nametoindex("eth0"));
    if (m_fd >= 0 && setsockopt(m_fd, IPPROTO_IP, IP_MULTICAST_IF, &out, sizeof out) != 0) {
        close(m_fd);
        m_fd = -1;
    }
}

CraftedModuleSender::~CraftedModuleSender() {
    if (m_fd >= 0) {
        close(m_fd);
    }
}

void CraftedModuleSender::Send() const {
    const std::vector<uint8_t> reply = EncodeReply(m_module, 0x5EED);
    sockaddr_in group{};
    group.sin_family = AF_INET;
    group.sin_port = htons(DEVICE_PORT);
    inet_pton(AF_INET, DISCOVERY_GROUP, &group.sin_addr);
    sendto(m_fd, reply.data(), reply.size(), 0, reinterpret_cast<const sockaddr*>(&group),
           sizeof group);
}
