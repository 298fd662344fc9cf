#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A plant file with some modules' MACs replaced, and every other byte as it was: the lines,
// their order, quoting, separators, comments in extra columns. For a module replaced by
// maintenance, whose row now belongs to the new module.
struct PlantMacChange {
    int line = 0;  // the row's line, as PlantRow has it
    std::array<uint8_t, 6> from{};
    std::array<uint8_t, 6> to{};
};

// The first MAC equal to `from` (any case, ':' or '-') in the CSV record that starts on the
// change's line is written as `to` in the form FormatMac gives; a change whose MAC is not in
// that record is left out and counted in `notFound`.
std::string PlantFileWithMacs(std::string_view bytes, const std::vector<PlantMacChange>& changes,
                              size_t& notFound);
