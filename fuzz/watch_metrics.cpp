// vemo-cli watch turns what modules answer into Prometheus metrics, and a module's name, model
// and version come from anyone on the link. Each input is a plant file (up to a blank line),
// then answers of modules and ends of scan cycles; after each cycle the metrics must be
// Prometheus' text format that a scraper reads: UTF-8, every line a comment or one sample, every
// label value quoted with only \\, \" and \n escapes.
// Seeds: fuzz/corpus/watch_metrics, a plant file and a few answers.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "protocol/plant/plant_file.h"
#include "protocol/watch/plant_watch.h"
#include "protocol/watch/watch_metrics.h"

namespace {

void Require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

bool IsUtf8(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        const size_t length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        if ((byte >= 0x80 && byte < 0xC2) || byte > 0xF4 || text.size() - at < length) {
            return false;
        }
        for (size_t i = 1; i < length; ++i) {
            if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) {
                return false;
            }
        }
        at += length;
    }
    return true;
}

bool NameCharacter(char c, bool first) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' ||
           (!first && c >= '0' && c <= '9');
}

// One sample line: name, labels in braces, a space, a value without spaces.
bool SoundSample(std::string_view line) {
    size_t at = 0;
    while (at < line.size() && NameCharacter(line[at], at == 0)) {
        ++at;
    }
    if (at == 0) {
        return false;
    }
    if (at < line.size() && line[at] == '{') {
        ++at;
        while (at < line.size() && line[at] != '}') {
            const size_t key = at;
            while (at < line.size() && NameCharacter(line[at], at == key)) {
                ++at;
            }
            if (at == key || line.substr(at, 2) != "=\"") {
                return false;
            }
            for (at += 2; at < line.size() && line[at] != '"'; ++at) {
                if (line[at] == '\\') {
                    if (++at >= line.size() || std::strchr("\\\"n", line[at]) == nullptr) {
                        return false;
                    }
                }
            }
            if (at >= line.size()) {
                return false;
            }
            ++at;  // the closing quote
            if (at < line.size() && line[at] == ',') {
                ++at;
            }
        }
        if (at >= line.size()) {
            return false;
        }
        ++at;  // the closing brace
    }
    const std::string_view value = line.substr(std::min(at + 1, line.size()));
    return at < line.size() && line[at] == ' ' && !value.empty() &&
           value.find(' ') == std::string_view::npos;
}

void RequireSoundMetrics(const std::string& text) {
    Require(IsUtf8(text) && !text.empty() && text.back() == '\n');
    std::string_view rest(text);
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        Require(line.starts_with("# HELP ") || line.starts_with("# TYPE ") || SoundSample(line));
    }
}

constexpr size_t kAnswerBytes = 1 + 4 * 3 + 1 + 1 + 16 + 16 + 3;  // see Answer

// interface (2 bits) and MAC's last byte, addresses, mode, name, model, version.
DeviceInfo_tag Answer(const uint8_t* bytes, std::string& interface) {
    DeviceInfo_tag device;
    interface = "lan" + std::to_string(bytes[0] & 3);
    device.mac = {0x02, 0, 0, 0, 0, static_cast<uint8_t>(bytes[0] >> 2)};
    std::memcpy(&device.ip, bytes + 1, 4);
    std::memcpy(&device.mask, bytes + 5, 4);
    std::memcpy(&device.gateway, bytes + 9, 4);
    device.ipMode = bytes[13];
    device.mac[4] = bytes[14] & 1;
    std::memcpy(device.name.data(), bytes + 15, 16);
    std::memcpy(device.model.data(), bytes + 31, 16);
    std::memcpy(device.version.data(), bytes + 47, 3);
    return device;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const size_t blank = all.find("\n\n");
    std::optional<std::vector<PlantRow>> plan;
    size_t at = 0;
    if (blank != std::string_view::npos) {
        PlantFile file = ReadPlantFile(all.substr(0, blank));
        if (!file.fault) {
            plan = std::move(file.rows);
        }
        at = blank + 2;
    }
    CPlantWatch watch(2, std::move(plan));
    std::map<std::pair<std::string, std::array<uint8_t, 6>>, size_t> records;
    int64_t now = 0;
    for (int cycles = 0; at < size && cycles < 16;) {
        if (data[at] == 0xFF || size - at < kAnswerBytes) {
            ++at;
            watch.CycleCompleted(now += 1000);
            RequireSoundMetrics(WatchMetricsText(watch, {now, 1.0}));
            ++cycles;
            continue;
        }
        std::string interface;
        const DeviceInfo_tag device = Answer(data + at, interface);
        at += kAnswerBytes;
        const auto [found, added] =
            records.emplace(std::pair(interface, device.mac), records.size());
        watch.Answered(found->second, device, interface);
    }
    watch.CycleCompleted(now + 1000);
    RequireSoundMetrics(WatchMetricsText(watch, {now + 1000, 1.0}));
    return 0;
}
