#include "protocol/watch/watch_metrics.h"

#include <cstdio>
#include <set>
#include <utility>

#include "protocol/codec/device_info_text.h"
#include "protocol/plant/plant_records.h"
#include "protocol/set_network_entry.h"

namespace {

// A label value: backslash, double quote and line feed escaped; everything else as it is.
void AppendLabel(std::string& out, const char* key, const std::string& value, bool first) {
    if (!first) {
        out += ',';
    }
    out += key;
    out += "=\"";
    for (const char c : value) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                out += c;
        }
    }
    out += '"';
}

void AppendHeader(std::string& out, const char* name, const char* help) {
    out += "# HELP ";
    out += name;
    out += ' ';
    out += help;
    out += "\n# TYPE ";
    out += name;
    out += " gauge\n";
}

std::string Number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

void AppendScalar(std::string& out, const char* name, const char* help, const std::string& value) {
    AppendHeader(out, name, help);
    out += name;
    out += ' ';
    out += value;
    out += '\n';
}

}  // namespace

std::string WatchMetricsText(const CPlantWatch& watch, const WatchCycle& cycle) {
    std::string up;
    std::string info;
    std::string drift;
    std::set<std::pair<std::string, std::string>> driftSaid;       // (mac, field): once each
    std::set<std::pair<std::string, std::string>> neverHeardSaid;  // (interface, mac)
    size_t modules = 0;
    watch.ForEachModule([&](const CPlantWatch::Module& module) {
        const std::string mac = FormatMac(*module.mac);
        if (module.device == nullptr && !neverHeardSaid.emplace(*module.interface, mac).second) {
            return;
        }
        ++modules;
        up += "vemo_module_up{";
        AppendLabel(up, "interface", *module.interface, true);
        AppendLabel(up, "mac", mac, false);
        up += module.up ? "} 1\n" : "} 0\n";
        if (module.device != nullptr) {
            const DeviceInfo_tag& device = *module.device;
            info += "vemo_module_info{";
            AppendLabel(info, "interface", *module.interface, true);
            AppendLabel(info, "mac", mac, false);
            AppendLabel(info, "ip", FormatIp(device.ip), false);
            AppendLabel(info, "name", PlantModuleOf(device, {}).name, false);
            AppendLabel(info, "model", ModelForHistory(device), false);
            AppendLabel(info, "version", FormatVersion(device.version), false);
            info += "} 1\n";
        }
        for (const PlantChange& change : *module.drift) {
            const std::string field = PlantFieldKey(change.field);
            if (!driftSaid.emplace(mac, field).second) {
                continue;
            }
            drift += "vemo_module_drift{";
            AppendLabel(drift, "mac", mac, true);
            AppendLabel(drift, "field", field, false);
            drift += "} 1\n";
        }
    });
    std::string out;
    out.reserve(up.size() + info.size() + drift.size() + 1024);
    AppendHeader(out, "vemo_module_up",
                 "Whether the module answered lately (1) or has gone silent (0).");
    out += up;
    AppendHeader(out, "vemo_module_info", "What the module reports, as labels; always 1.");
    out += info;
    AppendHeader(out, "vemo_module_drift",
                 "A field of the module that differs from the plant file; 1 while it does.");
    out += drift;
    AppendScalar(out, "vemo_modules",
                 "Modules watched: every one heard, and planned ones never heard.",
                 std::to_string(modules));
    AppendScalar(out, "vemo_conflicts",
                 "Modules that report a static address another MAC reports on their interface.",
                 std::to_string(watch.ConflictCount()));
    AppendScalar(out, "vemo_last_cycle_timestamp_seconds",
                 "When the last scan cycle ended, in seconds since 1970.",
                 Number(static_cast<double>(cycle.endMs) / 1000.0));
    AppendScalar(out, "vemo_cycle_duration_seconds", "How long the last scan cycle took.",
                 Number(cycle.durationSeconds));
    return out;
}
