// A plant file comes from anywhere: an edited export, a spreadsheet of another locale, a stray
// file chosen by mistake. Each input is read as a plant file and as CSV on its own; the reader
// must stay inside the input, report any fault with a place inside the file, and plan nothing
// from a file with a fault. Every cell read must survive the writers' cell rule unchanged. Each
// row's MAC, replaced as a module replacement does, is found in its record and leaves a file that
// reads as before.
// Seeds: fuzz/corpus/plant_file, files in the shapes the plant file tests read.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "common/csv/csv_cell.h"
#include "common/csv/csv_reader.h"
#include "protocol/plant/plant_file.h"
#include "protocol/plant/plant_rewrite.h"
#include "tools/testkit/csv_document.h"

namespace {

void Require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

int LineCount(std::string_view text) {
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n') +
                                std::count(text.begin(), text.end(), '\r'));
}

void ReadAsPlantFile(std::string_view input) {
    const PlantFile file = ReadPlantFile(input);
    if (file.fault) {
        Require(file.rows.empty());
        Require(file.fault->line >= 1 && file.fault->line <= LineCount(input));
        Require(file.fault->column >= 1);
        Require(!PlantFileFaultText(*file.fault).empty());
        Require(file.fault->text.size() <= 4 * kPlantFileQuotedCharacters + 3);
        return;
    }
    int line = 1;
    std::vector<PlantMacChange> replaced;
    for (const PlantRow& row : file.rows) {
        Require(row.line > line);  // after the header, in order
        line = row.line;
        replaced.push_back({row.line, row.mac, {0x02, 0x00, 0x5A, 0x00, 0x00, 0x01}});
    }
    size_t notFound = 0;
    const std::string rewritten = PlantFileWithMacs(input, replaced, notFound);
    Require(notFound == 0 && rewritten.size() == input.size());
    const PlantFile again = ReadPlantFile(rewritten);
    Require(!again.fault && again.rows.size() == file.rows.size());
}

// Small limits, so that the fuzzer meets them: no record read holds more than they allow.
void ReadWithinLimits(std::string_view input) {
    const CsvLimits limits{8, 4};
    CCsvReader reader(input, limits);
    for (CsvRecord record; reader.Next(record);) {
        Require(record.fields.size() <= limits.cellsPerRecord);
        for (const CsvField& field : record.fields) {
            Require(field.text.size() <= limits.cellBytes);
        }
    }
}

void ReadAsCsv(std::string_view input) {
    const CsvDocument document = ReadCsv(input);
    int line = 0;
    for (const CsvRecord& record : document.records) {
        Require(record.line >= line && !record.fields.empty());
        line = record.line;
        std::vector<std::string> texts;
        for (const CsvField& field : record.fields) {
            if (!field.text.starts_with('\'')) {
                texts.push_back(field.text);
            }
        }
        // Below a header line, as the writers put every module's line.
        const CsvDocument again = ReadCsv("mac\r\n" + CsvLine(texts));
        Require(!again.fault);
        if (texts.empty() || (texts.size() == 1 && texts[0].empty())) {
            continue;  // a blank line, which the reader skips
        }
        Require(again.records.size() == 2 && again.records[1].fields.size() == texts.size());
        for (size_t i = 0; i < texts.size(); ++i) {
            Require(UnguardedCell(again.records[1].fields[i].text) == texts[i]);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Exactly the input's size on the heap, so AddressSanitizer sees any read past it.
    auto buffer = std::make_unique<char[]>(size);
    std::copy_n(data, size, buffer.get());
    const std::string_view input(buffer.get(), size);
    ReadAsPlantFile(input);
    ReadAsCsv(input);
    ReadWithinLimits(input);
    return 0;
}
