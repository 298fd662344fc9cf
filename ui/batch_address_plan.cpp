#include "ui/batch_address_plan.h"

#include "platform/net/socket_api.h"

#include <QCoreApplication>
#include <algorithm>
#include <initializer_list>

#include "protocol/address_mode_rules.h"
#include "protocol/codec/device_info_text.h"
#include "protocol/module_name_rules.h"
#include "ui/lower_layer_texts.h"

namespace {

std::string Dotted(uint32_t address) {
    return FormatIp(htonl(address));
}

// The operator's message in the window's language, its %1, %2... filled in order.
std::string Text(const char* source, std::initializer_list<std::string> values) {
    QString text = QCoreApplication::translate("BatchAddressPlan", source);
    for (const std::string& value : values) {
        text = text.arg(QString::fromStdString(value));
    }
    return text.toStdString();
}

bool IsContiguousMask(uint32_t mask) {
    const uint32_t host = ~mask;
    return mask != 0 && (host & (host + 1)) == 0;
}

std::string NameFor(const BatchAddressRequest& request, const std::string& current,
                    uint32_t number) {
    if (request.nameTemplate.empty()) {
        return current;
    }
    std::string name = request.nameTemplate;
    const std::string text = std::to_string(number);
    for (size_t at = name.find("{n}"); at != std::string::npos; at = name.find("{n}", at)) {
        name.replace(at, 3, text);
        at += text.size();
    }
    return name;
}

// Empty when count addresses from the first one stay inside its subnet, away from the subnet's
// network and broadcast addresses.
std::string RangeFault(const BatchAddressRequest& request, size_t count) {
    if (!IsContiguousMask(request.mask)) {
        return Text(QT_TRANSLATE_NOOP("BatchAddressPlan", "子网掩码 %1 无效"),
                    {Dotted(request.mask)});
    }
    const uint32_t network = request.firstIp & request.mask;
    const uint32_t broadcast = network | ~request.mask;
    const uint64_t last = uint64_t{request.firstIp} + count - 1;
    if (last > broadcast) {
        return Text(QT_TRANSLATE_NOOP("BatchAddressPlan",
                                      "从 %1 起的 %2 个地址超出了子网 %3（子网掩码 %4）"),
                    {Dotted(request.firstIp), std::to_string(count), Dotted(network),
                     Dotted(request.mask)});
    }
    if (request.firstIp == network || last == broadcast) {
        return Text(QT_TRANSLATE_NOOP("BatchAddressPlan",
                                      "地址 %1 至 %2 包含子网的网络地址 %3 或广播地址 %4"),
                    {Dotted(request.firstIp), Dotted(static_cast<uint32_t>(last)), Dotted(network),
                     Dotted(broadcast)});
    }
    return {};
}

// Empty when the gateway is none or inside the subnet of the first address and the mask.
std::string GatewayFault(const BatchAddressRequest& request) {
    const uint32_t network = request.firstIp & request.mask;
    if (request.gateway == 0 || (request.gateway & request.mask) == network) {
        return {};
    }
    return Text(QT_TRANSLATE_NOOP("BatchAddressPlan", "默认网关 %1 不在子网 %2（子网掩码 %3）内"),
                {Dotted(request.gateway), Dotted(network), Dotted(request.mask)});
}

}  // namespace

BatchAddressPlan PlanBatchAddresses(const BatchAddressRequest& request,
                                    const std::vector<std::string>& currentNames) {
    BatchAddressPlan plan;
    if (!request.dhcp && !currentNames.empty()) {
        plan.fault = RangeFault(request, currentNames.size());
        if (plan.fault.empty()) {
            plan.fault = GatewayFault(request);
        }
        if (!plan.fault.empty()) {
            return plan;
        }
    }
    for (size_t i = 0; i < currentNames.size(); ++i) {
        BatchAssignment assignment;
        assignment.ip = request.dhcp ? 0 : request.firstIp + static_cast<uint32_t>(i);
        assignment.name =
            NameFor(request, currentNames[i], request.firstNumber + static_cast<uint32_t>(i));
        const ModuleNameFault fault = CheckModuleName(assignment.name);
        if (fault != ModuleNameFault::kNone) {
            plan.assignments.clear();
            plan.fault = ModuleNameFaultText(fault).toStdString();
            return plan;
        }
        plan.assignments.push_back(std::move(assignment));
    }
    return plan;
}

DeviceInfo_tag SetNetworkRecord(const DeviceInfo_tag& device, const BatchAddressRequest& request,
                                const BatchAssignment& assignment) {
    DeviceInfo_tag record = device;
    SetAddressing(record, request.dhcp ? kAddressModeDhcp : kAddressModeFixed, htonl(assignment.ip),
                  htonl(request.mask), htonl(request.gateway));
    record.name.fill(0);
    std::copy_n(assignment.name.begin(),
                std::min(assignment.name.size(), static_cast<size_t>(kModuleNameMaxLength)),
                record.name.begin());
    return record;
}
