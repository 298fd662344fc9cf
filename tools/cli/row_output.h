#pragma once

#include <QString>
#include <vector>

#include "tools/cli/checked_output.h"
#include "tools/cli/device_rows.h"

// The ways vemo-cli prints devices. Every one has the same columns in the same order:
// interface, ifIndex, mac, name, model, version, ip, mask, gateway, ipMode.
enum class RowFormat {
    kTable,      // aligned by display width, with a header line; texts made visible
    kCsv,        // the one CSV cell rule, no byte-order mark; texts made visible
    kJson,       // one array of objects; texts exact
    kJsonLines,  // one object per line; texts exact
};

// Writes the rows of one scan as they come: every format but the table is written (JSON lines
// flushed) row by row, so that its memory does not grow with the output; the table needs every
// row to size its columns and is written at the end.
class CRowWriter {
public:
    CRowWriter(RowFormat format, CCheckedOutput& out) : m_format(format), m_out(out) {}

    void Add(const DeviceRow& row);
    // Ends the document; a document without rows is written whole here. Nothing is written
    // before the first row or the end.
    void End();

private:
    void BeginOnce();

    bool m_begun = false;
    RowFormat m_format;
    CCheckedOutput& m_out;
    size_t m_count = 0;
    std::vector<DeviceRow> m_tableRows;
};
