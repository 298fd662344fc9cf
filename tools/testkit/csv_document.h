#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "common/csv/csv_reader.h"

// A whole document read at once, for tests and fuzzers that look at every record.
struct CsvDocument {
    std::vector<CsvRecord> records;
    std::optional<CsvFault> fault;  // the first fault; records holds those before it
};

CsvDocument ReadCsv(std::string_view bytes, CsvLimits limits = {});
