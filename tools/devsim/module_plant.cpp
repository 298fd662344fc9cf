#include "tools/devsim/module_plant.h"

#include <algorithm>

#include "protocol/codec/mac_key.h"
#include "tools/devsim/module_identity.h"

ModulePlant::ModulePlant(uint32_t count, uint32_t seed, const ModuleOverrides& overrides)
    : m_updates(count),
      m_silentUntil(count, INT64_MIN),
      m_checksModel(overrides.model.has_value()),
      m_bootVersion(overrides.bootVersion) {
    m_modules.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        DeviceInfo_tag module = MakeModule(i, seed);
        module.ip = overrides.ip.value_or(module.ip);
        module.model = overrides.model.value_or(module.model);
        m_modules.push_back(module);
        m_byMac.emplace(MacKey(module.mac), i);
    }
    m_leases = m_modules;
}

std::optional<size_t> ModulePlant::Find(const std::array<uint8_t, 6>& mac) const {
    const auto found = m_byMac.find(MacKey(mac));
    if (found == m_byMac.end()) {
        return std::nullopt;
    }
    return found->second;
}

bool ModulePlant::ApplySetNetwork(const SetNetworkCommand& command) {
    const auto index = Find(command.mac);
    if (!index) {
        return false;
    }
    DeviceInfo_tag& module = m_modules[*index];
    module.ipMode = command.ipMode;
    if (command.ipMode == 0) {
        // The PC sends zeros for DHCP; the module then reports the lease it gets, its first
        // addresses, as a device on a DHCP network would.
        const DeviceInfo_tag& lease = m_leases[*index];
        module.ip = lease.ip;
        module.mask = lease.mask;
        module.gateway = lease.gateway;
    } else {
        module.ip = command.ip;
        module.mask = command.mask;
        module.gateway = command.gateway;
    }
    module.name.fill(0);
    std::copy(command.name.begin(), command.name.end(), module.name.begin());
    return true;
}

bool ModulePlant::TakesUpdateAll(size_t module,
                                 const std::array<uint8_t, 8>& applicableModel) const {
    const auto named = std::find(applicableModel.begin(), applicableModel.end(), uint8_t{0});
    if (!m_checksModel || named == applicableModel.begin()) {
        return true;
    }
    const auto& model = m_modules[module].model;
    const auto own = std::find(model.begin(), model.end(), uint8_t{0});
    return std::equal(applicableModel.begin(), named, model.begin(), own);
}

bool ModulePlant::BeginUpdate(size_t module, std::optional<std::array<uint8_t, 3>> newVersion) {
    UpdateState& update = m_updates[module];
    if (update.busy) {
        return false;
    }
    update = {true, newVersion ? newVersion : m_bootVersion};
    return true;
}

void ModulePlant::EndUpdate(size_t module, bool succeeded, int64_t nowMs,
                            const ModuleRestart& restart) {
    UpdateState& update = m_updates[module];
    if (succeeded) {
        if (update.newVersion && !restart.keepVersion) {
            m_modules[module].version = *update.newVersion;
        }
        m_silentUntil[module] = restart.neverReturn ? INT64_MAX : nowMs + restart.restartMs;
    }
    update = {};
}
