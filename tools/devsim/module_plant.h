#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "protocol/codec/command_decoder.h"
#include "protocol/codec/device_info.h"

// What every module of a run reports instead of what its index and the seed give it.
struct ModuleOverrides {
    std::optional<uint32_t> ip;  // network byte order; modules fresh from the factory share one
    // A model makes the modules check update-all's applicable model, as real ones do; without
    // one they take every update-all.
    std::optional<std::array<uint8_t, 17>> model;
    // The version a whole fetch brings when its command named none (update-one does not); without
    // one such a module keeps reporting the version it had.
    std::optional<std::array<uint8_t, 3>> bootVersion;
};

// A whole fetch restarts the module: it answers nothing for restartMs, then reports the new
// version (or its old one with keepVersion); never again with neverReturn.
struct ModuleRestart {
    int64_t restartMs = 0;
    bool keepVersion = false;
    bool neverReturn = false;
};

// The simulated modules of one run and their state: what their replies show, and which of them
// are fetching firmware.
class ModulePlant {
public:
    ModulePlant(uint32_t count, uint32_t seed, const ModuleOverrides& overrides = {});

    const std::vector<DeviceInfo_tag>& Modules() const { return m_modules; }
    std::optional<size_t> Find(const std::array<uint8_t, 6>& mac) const;

    // False when no module has the command's MAC.
    bool ApplySetNetwork(const SetNetworkCommand& command);

    // Marks the module as fetching; false when it already is. newVersion is what its replies
    // show once the fetch has succeeded; without one, the run's boot version, else its own.
    bool BeginUpdate(size_t module, std::optional<std::array<uint8_t, 3>> newVersion);
    bool Updating(size_t module) const { return m_updates[module].busy; }
    // False for a module that checks models and reports another than the command names (up to
    // the first zero byte; a command naming none fits every module).
    bool TakesUpdateAll(size_t module, const std::array<uint8_t, 8>& applicableModel) const;
    void EndUpdate(size_t module, bool succeeded, int64_t nowMs = 0,
                   const ModuleRestart& restart = ModuleRestart());
    // Restarting (or gone for good) after a fetch: it answers no scan.
    bool Silent(size_t module, int64_t nowMs) const { return nowMs < m_silentUntil[module]; }

private:
    struct UpdateState {
        bool busy = false;
        std::optional<std::array<uint8_t, 3>> newVersion;
    };

    std::vector<DeviceInfo_tag> m_modules;
    std::vector<DeviceInfo_tag> m_leases;  // the addresses each module gets when set to DHCP
    std::vector<UpdateState> m_updates;
    std::vector<int64_t> m_silentUntil;
    std::unordered_map<uint64_t, size_t> m_byMac;
    bool m_checksModel = false;
    std::optional<std::array<uint8_t, 3>> m_bootVersion;
};
