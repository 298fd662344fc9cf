#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "protocol/plant/plant_file.h"
#include "protocol/plant/plant_plan.h"
#include "tools/cli/plant_report.h"
#include "tools/cli/scan_session.h"

// What `plan` and `apply` share: the plant file read before anything is sent, the scan as the
// planner takes it, and the plan's refusals.

// The file's rows; nothing, with the fault on standard error ("vemo-cli plan: FILE: line 3,
// column 7: ...") and as a JSON line when asked, when it cannot be read or is not a plant file.
std::optional<std::vector<PlantRow>> ReadPlantRows(const QString& path, const char* command,
                                                   CPlantReport& report);

// The session's records as the planner takes them; module i is record i.
std::vector<PlantModule> ScannedModules(const CScanSession& session);

// The plan, or false with every refusal on standard error (and as JSON lines when asked) and
// "nothing sent".
bool CheckSound(const PlantPlan& plan, const char* command, CPlantReport& report);

// The command's first steps: the file read, one scan, the plan made and found sound. False with
// the exit status (2 for the file or an unsound plan, 4 when no module answered, or the scan's
// own) in `exitStatus`.
struct PlantStart {
    std::vector<PlantRow> rows;
    std::vector<PlantModule> modules;
    PlantPlan plan;
};
bool StartPlant(const QString& path, const ScanOptions& scan, const char* command,
                CScanSession& session, CPlantReport& report, PlantStart& out, int& exitStatus);
