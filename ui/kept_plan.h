#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "protocol/codec/device_info.h"
#include "protocol/plant/plant_file.h"
#include "protocol/plant/plant_plan.h"

// The plan the window holds the list against after "导入计划…": its rows, kept beside the
// history (plan.csv in the same folder) so that the next start holds the list against it too,
// until "清除计划".
class CKeptPlan {
public:
    // Keeps the file's bytes for the next start; false when they cannot be written (the plan is
    // still held for this run).
    bool Keep(const std::string& bytes, std::vector<PlantRow> rows);
    // The plan kept by an earlier run, if any and still readable.
    void LoadKept();
    void Clear();  // and forgets it for later runs

    bool Active() const { return m_active; }
    const std::vector<PlantRow>& Rows() const { return m_rows; }
    // The row that names the module (its MAC, and the interface where the row names one); -1 for
    // none.
    int RowOf(const std::array<uint8_t, 6>& mac, const std::string& interface) const;
    // How the module differs from its row; empty when it shows its plan or has no row.
    std::vector<PlantChange> Differences(const DeviceInfo_tag& device,
                                         const std::string& interface) const;

    // Where the plan is kept.
    static QString KeptPath();

private:
    void Hold(std::vector<PlantRow> rows);

    bool m_active = false;
    std::vector<PlantRow> m_rows;
    std::unordered_map<uint64_t, std::vector<int>> m_rowsByMac;
};

// "IP地址 10.0.0.77（计划 10.0.0.21）、模块名 A（计划 B）": what the module shows and what the plan
// holds, field by field.
QString PlanDifferenceText(const std::vector<PlantChange>& changes);
