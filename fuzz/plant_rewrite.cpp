// apply --write-plan rewrites the plant file it read, which may have been edited anywhere since.
// The input is a plant file after a first line of changes (each "LINE FROM TO", separated by
// ';'): the rewrite must stay inside the file, keep its length and every byte outside the MACs
// it replaced, and count each change it could not make.
// Seeds: fuzz/corpus/plant_rewrite, plant files with a line of changes above them.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/codec/device_info_text.h"
#include "protocol/plant/plant_rewrite.h"

namespace {

void Require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

std::vector<PlantMacChange> ChangesOf(std::string_view line) {
    std::vector<PlantMacChange> changes;
    while (!line.empty() && changes.size() < 64) {
        const size_t end = std::min(line.find(';'), line.size());
        const std::string item(line.substr(0, end));
        line.remove_prefix(std::min(end + 1, line.size()));
        const size_t first = item.find(' ');
        const size_t second = item.find(' ', first == std::string::npos ? first : first + 1);
        if (second == std::string::npos) {
            continue;
        }
        PlantMacChange change;
        change.line = std::atoi(item.substr(0, first).c_str());
        if (ParseMac(item.substr(first + 1, second - first - 1), change.from) &&
            ParseMac(item.substr(second + 1), change.to)) {
            changes.push_back(change);
        }
    }
    return changes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const size_t split = std::min(all.find('\n'), all.size());
    const std::vector<PlantMacChange> changes = ChangesOf(all.substr(0, split));
    // Exactly the file's size on the heap, so AddressSanitizer sees any read past it.
    const size_t fileSize = size - std::min(split + 1, size);
    auto buffer = std::make_unique<char[]>(fileSize);
    std::copy_n(data + (size - fileSize), fileSize, buffer.get());
    const std::string_view file(buffer.get(), fileSize);

    size_t notFound = 0;
    const std::string out = PlantFileWithMacs(file, changes, notFound);
    Require(out.size() == file.size());
    Require(notFound <= changes.size());
    size_t differing = 0;
    for (size_t i = 0; i < file.size(); ++i) {
        differing += out[i] != file[i] ? 1 : 0;
    }
    // A MAC written anew differs in at most its 17 characters.
    Require(differing <= 17 * (changes.size() - notFound));
    if (changes.empty()) {
        Require(out == file);
    }
    return 0;
}
