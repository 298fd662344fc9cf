#include "protocol/plant/plant_plan.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>

#include "protocol/address_mode_rules.h"
#include "protocol/codec/device_info_text.h"
#include "protocol/codec/mac_key.h"
#include "protocol/module_name_rules.h"

namespace {

uint32_t HostOrder(uint32_t networkOrder) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&networkOrder);
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
           bytes[3];
}

std::string ModeText(uint8_t mode) {
    if (mode == kAddressModeDhcp) {
        return "dhcp";
    }
    return mode == kAddressModeFixed ? "static" : std::to_string(mode);
}

// A planned fixed mode (1) is shown by every mode but DHCP, as the list shows them all as
// "静态设置"; another number only by itself.
bool ShowsMode(uint8_t shown, uint8_t planned) {
    if (planned == kAddressModeDhcp || shown == kAddressModeDhcp) {
        return planned == shown;
    }
    return planned == kAddressModeFixed || planned == shown;
}

}  // namespace

std::vector<PlantChange> PlantChanges(const PlantRow& row, const PlantModule& module) {
    std::vector<PlantChange> changes;
    if (row.name && *row.name != module.name) {
        changes.push_back({PlantField::kName, module.name, *row.name});
    }
    if (!ShowsMode(module.ipMode, row.ipMode)) {
        changes.push_back({PlantField::kIpMode, ModeText(module.ipMode), ModeText(row.ipMode)});
    }
    if (row.ipMode == kAddressModeDhcp) {
        return changes;  // the addresses are the DHCP server's to choose
    }
    for (const auto& [field, shown, planned] :
         {std::tuple{PlantField::kIp, module.ip, row.ip},
          {PlantField::kMask, module.mask, row.mask},
          {PlantField::kGateway, module.gateway, row.gateway}}) {
        if (shown != planned) {
            changes.push_back({field, FormatIp(shown), FormatIp(planned)});
        }
    }
    return changes;
}

namespace {

PlantSettings SettingsOf(const PlantRow& row, const PlantModule& module) {
    PlantSettings settings;
    settings.ipMode = row.ipMode;
    if (row.ipMode != kAddressModeDhcp) {
        settings.ip = row.ip;
        settings.mask = row.mask;
        settings.gateway = row.gateway;
    }
    settings.name = row.name.value_or(module.name);
    return settings;
}

class CPlanner {
public:
    CPlanner(const std::vector<PlantRow>& rows, const std::vector<PlantModule>& modules)
        : m_rows(rows), m_modules(modules) {
        m_byMac.reserve(modules.size());
        for (size_t i = 0; i < modules.size(); ++i) {
            m_byMac[MacKey(modules[i].mac)].push_back(static_cast<int>(i));
        }
    }

    PlantPlan Make() {
        std::vector<bool> listed(m_modules.size(), false);
        std::unordered_map<uint64_t, std::vector<int>> rowsByMac;
        rowsByMac.reserve(m_rows.size());
        for (size_t r = 0; r < m_rows.size(); ++r) {
            const PlantRow& row = m_rows[r];
            std::vector<int>& sameMac = rowsByMac[MacKey(row.mac)];
            RefuseTwice(row, sameMac);
            sameMac.push_back(static_cast<int>(r));
            PlantStep step = StepOf(static_cast<int>(r));
            if (step.module >= 0) {
                listed[static_cast<size_t>(step.module)] = true;
            }
            RefuseUnsound(row, step);
            m_plan.steps.push_back(std::move(step));
        }
        for (size_t m = 0; m < m_modules.size(); ++m) {
            if (!listed[m]) {
                PlantStep step;
                step.action = PlantAction::kUnlisted;
                step.module = static_cast<int>(m);
                m_plan.steps.push_back(std::move(step));
            }
        }
        RefuseSharedAddresses();
        FindReplacements();
        return std::move(m_plan);
    }

private:
    void Refuse(PlantRefusalKind kind, const PlantRow& row, std::string detail = {}) {
        m_plan.refusals.push_back({kind, row.line, row.mac, 0, {}, std::move(detail)});
    }

    // Rows of one MAC name one module when either names no interface or both name the same.
    void RefuseTwice(const PlantRow& row, const std::vector<int>& sameMac) {
        for (const int other : sameMac) {
            const PlantRow& earlier = m_rows[static_cast<size_t>(other)];
            if (row.interface.empty() || earlier.interface.empty() ||
                row.interface == earlier.interface) {
                m_plan.refusals.push_back({PlantRefusalKind::kSameModuleTwice,
                                           row.line,
                                           row.mac,
                                           earlier.line,
                                           earlier.mac,
                                           {}});
                return;
            }
        }
    }

    PlantStep StepOf(int r) {
        const PlantRow& row = m_rows[static_cast<size_t>(r)];
        PlantStep step;
        step.row = r;
        std::vector<int> candidates;
        if (const auto found = m_byMac.find(MacKey(row.mac)); found != m_byMac.end()) {
            for (const int m : found->second) {
                if (row.interface.empty() ||
                    m_modules[static_cast<size_t>(m)].interface == row.interface) {
                    candidates.push_back(m);
                }
            }
        }
        if (candidates.empty()) {
            step.action = PlantAction::kMissing;
            return step;
        }
        if (candidates.size() > 1) {
            // By name, so that the message is the same whichever link answered first.
            std::vector<std::string> names;
            for (const int m : candidates) {
                names.push_back(m_modules[static_cast<size_t>(m)].interface);
            }
            std::sort(names.begin(), names.end());
            std::string interfaces;
            for (const std::string& name : names) {
                interfaces += (interfaces.empty() ? "" : ", ") + name;
            }
            Refuse(PlantRefusalKind::kSeveralInterfaces, row, interfaces);
            step.action = PlantAction::kMissing;  // not planned until the row names one
            return step;
        }
        step.module = candidates.front();
        const PlantModule& module = m_modules[static_cast<size_t>(step.module)];
        step.changes = PlantChanges(row, module);
        if (!step.changes.empty()) {
            step.action = PlantAction::kChange;
            step.settings = SettingsOf(row, module);
        }
        return step;
    }

    void RefuseUnsound(const PlantRow& row, PlantStep& step) {
        const bool willSend = step.action != PlantAction::kUnchanged;
        const std::string name =
            step.action == PlantAction::kChange ? step.settings.name : row.name.value_or("");
        if (willSend && CheckModuleName(name) != ModuleNameFault::kNone) {
            Refuse(PlantRefusalKind::kBadName, row, name);
        }
        if (step.action == PlantAction::kChange && !IsSettableAddressMode(row.ipMode)) {
            Refuse(PlantRefusalKind::kModeNotSettable, row, ModeText(row.ipMode));
        }
        if (row.ipMode == kAddressModeDhcp) {
            return;
        }
        RefuseAddress(row);
        const uint32_t mask = HostOrder(row.mask);
        step.gatewayOutsideSubnet =
            row.gateway != 0 && (HostOrder(row.gateway) & mask) != (HostOrder(row.ip) & mask);
        m_fixedAddresses[row.ip].push_back(HolderOf(row, step));
    }

    void RefuseAddress(const PlantRow& row) {
        const uint32_t mask = HostOrder(row.mask);
        const uint32_t hostBits = ~mask;
        if ((hostBits & (hostBits + 1)) != 0) {
            Refuse(PlantRefusalKind::kMaskNotContiguous, row, FormatIp(row.mask));
            return;
        }
        if (hostBits <= 1) {
            return;  // /31 and /32 have no network or broadcast address
        }
        const uint32_t host = HostOrder(row.ip) & hostBits;
        if (host == 0) {
            Refuse(PlantRefusalKind::kNetworkAddress, row, FormatIp(row.ip));
        } else if (host == hostBits) {
            Refuse(PlantRefusalKind::kBroadcastAddress, row, FormatIp(row.ip));
        }
    }

    // Modules not in the file keep their fixed addresses, so they count too. One MAC on two links
    // is one module and may show one address twice; modules on two links are two networks and
    // may share one. A conflict the plan leaves alone is there already: a warning, not a refusal.
    void RefuseSharedAddresses() {
        for (const PlantStep& step : m_plan.steps) {
            if (step.action != PlantAction::kUnlisted) {
                continue;
            }
            const PlantModule& module = m_modules[static_cast<size_t>(step.module)];
            if (module.ipMode != kAddressModeDhcp) {
                m_fixedAddresses[module.ip].push_back({0, module.mac, module.interface, false});
            }
        }
        for (const PlantStep& step : m_plan.steps) {
            if (step.row < 0 || m_rows[static_cast<size_t>(step.row)].ipMode == kAddressModeDhcp) {
                continue;
            }
            const PlantRow& row = m_rows[static_cast<size_t>(step.row)];
            const Holder self = HolderOf(row, step);
            const Holder* existing = nullptr;
            const Holder* refused = nullptr;
            for (const Holder& holder : m_fixedAddresses[row.ip]) {
                if (holder.mac == row.mac || !SameLink(holder.link, self.link) ||
                    (holder.line != 0 && holder.line >= row.line)) {
                    continue;
                }
                if (self.changes || holder.changes) {
                    refused = &holder;
                    break;
                }
                existing = existing != nullptr ? existing : &holder;
            }
            if (const Holder* other = refused != nullptr ? refused : existing) {
                (refused != nullptr ? m_plan.refusals : m_plan.warnings)
                    .push_back({PlantRefusalKind::kSameAddress, row.line, row.mac, other->line,
                                other->mac, FormatIp(row.ip)});
            }
        }
    }

    // A module replaced by maintenance comes back with another MAC and factory settings: where
    // one unlisted module of the missing row's model answers where the row's module did, it is
    // the replacement. Anything less certain is only said.
    void FindReplacements() {
        std::vector<int> unlisted;
        for (const PlantStep& step : m_plan.steps) {
            if (step.action == PlantAction::kUnlisted) {
                unlisted.push_back(step.module);
            }
        }
        std::unordered_map<int, int> soleCandidateOf;  // module -> rows it alone could replace
        for (PlantStep& step : m_plan.steps) {
            if (step.action != PlantAction::kMissing || step.row < 0) {
                continue;
            }
            const PlantRow& row = m_rows[static_cast<size_t>(step.row)];
            if (row.model.empty() || m_byMac.contains(MacKey(row.mac))) {
                continue;  // no model to go by, or the module answers elsewhere
            }
            for (const int m : unlisted) {
                const PlantModule& module = m_modules[static_cast<size_t>(m)];
                if (module.model == row.model &&
                    (row.interface.empty() || module.interface == row.interface)) {
                    step.replacementCandidates.push_back(m);
                }
            }
            if (step.replacementCandidates.size() == 1) {
                ++soleCandidateOf[step.replacementCandidates.front()];
            }
        }
        for (PlantStep& step : m_plan.steps) {
            if (step.replacementCandidates.size() != 1 ||
                soleCandidateOf[step.replacementCandidates.front()] != 1) {
                continue;
            }
            const PlantRow& row = m_rows[static_cast<size_t>(step.row)];
            const PlantModule& module =
                m_modules[static_cast<size_t>(step.replacementCandidates.front())];
            PlantSettings settings = SettingsOf(row, module);
            if (!IsSettableAddressMode(row.ipMode) ||
                CheckModuleName(settings.name) != ModuleNameFault::kNone) {
                continue;  // what it would be sent cannot be sent
            }
            step.replacement = step.replacementCandidates.front();
            step.replacementCandidates.clear();
            step.changes = PlantChanges(row, module);
            step.settings = std::move(settings);
        }
    }

    struct Holder {
        int line;  // 0 for a module not in the file
        std::array<uint8_t, 6> mac;
        std::string link;  // empty: a row naming no interface whose module was not found
        bool changes;      // a command would be sent to it
    };

    Holder HolderOf(const PlantRow& row, const PlantStep& step) const {
        const std::string& link =
            step.module >= 0 ? m_modules[static_cast<size_t>(step.module)].interface : row.interface;
        return {row.line, row.mac, link, step.action == PlantAction::kChange};
    }

    // A row that names no link may be on either.
    static bool SameLink(const std::string& a, const std::string& b) {
        return a.empty() || b.empty() || a == b;
    }

    const std::vector<PlantRow>& m_rows;
    const std::vector<PlantModule>& m_modules;
    std::unordered_map<uint64_t, std::vector<int>> m_byMac;
    std::unordered_map<uint32_t, std::vector<Holder>> m_fixedAddresses;
    PlantPlan m_plan;
};

}  // namespace

bool PlantPlan::Matches() const {
    for (const PlantStep& step : steps) {
        if (step.action == PlantAction::kChange || step.action == PlantAction::kMissing) {
            return false;
        }
    }
    return true;
}

PlantPlan MakePlantPlan(const std::vector<PlantRow>& rows,
                        const std::vector<PlantModule>& modules) {
    PlantPlan plan = CPlanner(rows, modules).Make();
    for (std::vector<PlantRefusal>* list : {&plan.refusals, &plan.warnings}) {
        std::stable_sort(
            list->begin(), list->end(),
            [](const PlantRefusal& a, const PlantRefusal& b) { return a.line < b.line; });
    }
    return plan;
}

const char* PlantActionKey(PlantAction action) {
    switch (action) {
        case PlantAction::kUnchanged:
            return "unchanged";
        case PlantAction::kChange:
            return "change";
        case PlantAction::kMissing:
            return "missing";
        case PlantAction::kUnlisted:
            break;
    }
    return "unlisted";
}

const char* PlantFieldKey(PlantField field) {
    switch (field) {
        case PlantField::kName:
            return "name";
        case PlantField::kIpMode:
            return "ipMode";
        case PlantField::kIp:
            return "ip";
        case PlantField::kMask:
            return "mask";
        case PlantField::kGateway:
            break;
    }
    return "gateway";
}

std::string PlantRefusalText(const PlantRefusal& refusal) {
    const std::string mac = FormatMac(refusal.mac);
    switch (refusal.kind) {
        case PlantRefusalKind::kSameModuleTwice:
            return mac + " is listed twice (also on line " + std::to_string(refusal.otherLine) +
                   "); give each link's line its interface";
        case PlantRefusalKind::kSameAddress:
            return refusal.otherLine > 0
                       ? mac + " would share " + refusal.detail + " with line " +
                             std::to_string(refusal.otherLine)
                       : mac + " would share " + refusal.detail + " with " +
                             FormatMac(refusal.otherMac) + ", which is not in the file";
        case PlantRefusalKind::kNetworkAddress:
            return refusal.detail + " is the network address of its subnet";
        case PlantRefusalKind::kBroadcastAddress:
            return refusal.detail + " is the broadcast address of its subnet";
        case PlantRefusalKind::kMaskNotContiguous:
            return "mask " + refusal.detail + " is not contiguous";
        case PlantRefusalKind::kBadName:
            return "name '" + refusal.detail + "' is not up to 16 of 0-9, A-Z, a-z and _";
        case PlantRefusalKind::kModeNotSettable:
            return "ipMode " + refusal.detail + " cannot be sent; write dhcp or static";
        case PlantRefusalKind::kSeveralInterfaces:
            break;
    }
    return mac + " answered on " + refusal.detail + "; name one in the interface column";
}

std::string PlantRefusalTextChinese(const PlantRefusal& refusal) {
    const std::string mac = FormatMac(refusal.mac);
    switch (refusal.kind) {
        case PlantRefusalKind::kSameModuleTwice:
            return mac + " 列出了两次（另见第 " + std::to_string(refusal.otherLine) + " 行）";
        case PlantRefusalKind::kSameAddress:
            return refusal.otherLine > 0 ? mac + " 与第 " + std::to_string(refusal.otherLine) +
                                               " 行的地址 " + refusal.detail + " 相同"
                                         : mac + " 与未列出的 " + FormatMac(refusal.otherMac) +
                                               " 的地址 " + refusal.detail + " 相同";
        case PlantRefusalKind::kNetworkAddress:
            return refusal.detail + " 是子网的网络地址";
        case PlantRefusalKind::kBroadcastAddress:
            return refusal.detail + " 是子网的广播地址";
        case PlantRefusalKind::kMaskNotContiguous:
            return "子网掩码 " + refusal.detail + " 不连续";
        case PlantRefusalKind::kBadName:
            return "模块名 " + refusal.detail + " 包含了非法字符或过长";
        case PlantRefusalKind::kModeNotSettable:
            return "地址模式 " + refusal.detail + " 无法发送";
        case PlantRefusalKind::kSeveralInterfaces:
            break;
    }
    return mac + " 在多个接口上应答（" + refusal.detail + "），请在接口列中指明";
}

std::string PlantWarningText(const PlantRefusal& warning) {
    const std::string with = warning.otherLine > 0
                                 ? "line " + std::to_string(warning.otherLine)
                                 : FormatMac(warning.otherMac) + ", which is not in the file";
    return "warning: " + FormatMac(warning.mac) + " already shares " + warning.detail +
           " on its link with " + with + "; the plan leaves both alone";
}

std::string PlantWarningTextChinese(const PlantRefusal& warning) {
    const std::string with = warning.otherLine > 0
                                 ? "第 " + std::to_string(warning.otherLine) + " 行的模块"
                                 : "未列出的 " + FormatMac(warning.otherMac) + " ";
    return "模块 " + FormatMac(warning.mac) + " 与" + with + "在同一接口上已共用地址 " +
           warning.detail + "（计划未修改二者）";
}
