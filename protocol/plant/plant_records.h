#pragma once

#include <functional>
#include <string>
#include <vector>

#include "protocol/codec/device_info.h"
#include "protocol/plant/plant_plan.h"

// Between the device table and the planner, for both front ends.

// One record as the planner takes it, its name decoded from code page 936.
PlantModule PlantModuleOf(const DeviceInfo_tag& record, std::string interface);

// The scan's records as the planner takes them: each module's name decoded from code page 936,
// its interface named by `interfaceName`. Module i is record i.
std::vector<PlantModule> PlantModulesOf(
    const std::vector<DeviceInfo_tag>& records,
    const std::function<std::string(const DeviceInfo_tag&)>& interfaceName);

// The record a set-network command for `found` is built from: the step's settings over the
// record as found, the name's 17 bytes zeroed and then filled, as the settings dialog makes it.
DeviceInfo_tag CommandRecord(const DeviceInfo_tag& found, const PlantSettings& settings);
