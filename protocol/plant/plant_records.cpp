#include "protocol/plant/plant_records.h"

#include <algorithm>

#include "platform/text/code_page.h"
#include "protocol/address_mode_rules.h"
#include "protocol/codec/device_info_text.h"

PlantModule PlantModuleOf(const DeviceInfo_tag& record, std::string interface) {
    const std::string bytes = TextField(record.name);
    std::string name = FromCodePage936(std::span(bytes)).toStdString();
    const std::string modelBytes = TextField(record.model);
    std::string model = FromCodePage936(std::span(modelBytes)).toStdString();
    return {record.mac,  std::move(interface), record.ipMode,   record.ip,
            record.mask, record.gateway,       std::move(name), std::move(model)};
}

std::vector<PlantModule> PlantModulesOf(
    const std::vector<DeviceInfo_tag>& records,
    const std::function<std::string(const DeviceInfo_tag&)>& interfaceName) {
    std::vector<PlantModule> modules;
    modules.reserve(records.size());
    for (const DeviceInfo_tag& record : records) {
        modules.push_back(PlantModuleOf(record, interfaceName(record)));
    }
    return modules;
}

DeviceInfo_tag CommandRecord(const DeviceInfo_tag& found, const PlantSettings& settings) {
    DeviceInfo_tag record = found;
    SetAddressing(record, settings.ipMode, settings.ip, settings.mask, settings.gateway);
    record.name.fill(0);
    const size_t length = std::min(settings.name.size(), record.name.size() - 1);
    std::copy_n(settings.name.begin(), length, record.name.begin());
    return record;
}
