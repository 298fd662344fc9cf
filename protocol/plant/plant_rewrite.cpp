#include "protocol/plant/plant_rewrite.h"

#include <algorithm>

#include "common/csv/csv_reader.h"

#include "protocol/codec/device_info_text.h"

namespace {

constexpr size_t kMacText = 17;  // "00:1A:2B:3C:4D:5E"

// Where each line starts, line 1 at 0, counting lines as the CSV reader does: CRLF, LF or CR.
std::vector<size_t> LineStarts(std::string_view bytes) {
    std::vector<size_t> starts = {0};
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            ++i;
        }
        if (bytes[i] == '\n' || bytes[i] == '\r') {
            starts.push_back(i + 1);
        }
    }
    return starts;
}

size_t StartOfLine(const std::vector<size_t>& starts, int line, size_t size) {
    const auto index = static_cast<size_t>(std::max(line, 1)) - 1;
    return index < starts.size() ? starts[index] : size;
}

// The offset of the first text in [begin, end) that reads as the MAC; npos for none.
size_t FindMac(std::string_view bytes, size_t begin, size_t end,
               const std::array<uint8_t, 6>& mac) {
    for (size_t at = begin; at + kMacText <= end; ++at) {
        std::array<uint8_t, 6> parsed{};
        if (ParseMac(bytes.substr(at, kMacText), parsed) && parsed == mac) {
            return at;
        }
    }
    return std::string_view::npos;
}

}  // namespace

std::string PlantFileWithMacs(std::string_view bytes, const std::vector<PlantMacChange>& changes,
                              size_t& notFound) {
    notFound = 0;
    const std::vector<size_t> starts = LineStarts(bytes);
    // A record may span lines (a quoted line break): the MAC is looked for up to the next one.
    std::vector<int> recordLines;
    CCsvReader reader(bytes);
    for (CsvRecord record; reader.Next(record);) {
        recordLines.push_back(record.line);
    }
    std::vector<PlantMacChange> ordered = changes;
    std::sort(ordered.begin(), ordered.end(),
              [](const PlantMacChange& a, const PlantMacChange& b) { return a.line < b.line; });
    std::string out;
    out.reserve(bytes.size());
    size_t copied = 0;
    for (const PlantMacChange& change : ordered) {
        const size_t begin = StartOfLine(starts, change.line, bytes.size());
        const auto next = std::upper_bound(recordLines.begin(), recordLines.end(), change.line);
        const size_t end =
            next == recordLines.end() ? bytes.size() : StartOfLine(starts, *next, bytes.size());
        const size_t at = FindMac(bytes, std::max(begin, copied), end, change.from);
        if (at == std::string_view::npos) {
            ++notFound;
            continue;
        }
        out.append(bytes.substr(copied, at - copied));
        out += FormatMac(change.to);
        copied = at + kMacText;
    }
    out.append(bytes.substr(copied));
    return out;
}
