#include "tools/testkit/csv_document.h"

CsvDocument ReadCsv(std::string_view bytes, CsvLimits limits) {
    CCsvReader reader(bytes, limits);
    CsvDocument document;
    for (CsvRecord record; reader.Next(record);) {
        document.records.push_back(record);
    }
    document.fault = reader.Fault();
    return document;
}
