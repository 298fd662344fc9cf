#pragma once

#include <QString>
#include <utility>
#include <vector>

#include "protocol/plant/plant_plan.h"
#include "tools/cli/checked_output.h"

// One module's line of `plan` and `apply`: a table for people, or JSON lines with the keys mac,
// interface, action, changes, changed, msg in that order, which the Ansible modules read.
struct PlantLine {
    QString mac;
    QString interface;
    QString action;  // plan: unchanged, change, missing, unlisted; apply: changed, failed for
                     // the changes; refused and invalid for a plan that cannot be sent
    std::vector<PlantChange> changes;  // {"field": {"old": ..., "new": ...}}
    bool changed = false;              // a command was sent (plan, --check: would be)
    QString msg;
    QString replacedBy{};  // a missing module's replacement: {"replacement": {"old", "new"}}
};

class CPlantReport {
public:
    CPlantReport(bool json, CCheckedOutput& out) : m_json(json), m_out(out) {}

    bool Json() const { return m_json; }
    // JSON lines are written at once; table lines at End, which sizes the columns.
    void Add(PlantLine line);
    void End();
    // "3 unchanged, 1 change, 2 unlisted": how many lines of each action, in the order of a
    // module's life (unchanged, change, changed, failed, missing, unlisted, refused, invalid).
    QString Summary() const;

private:
    bool m_json;
    std::vector<std::pair<QString, int>> m_counts;
    CCheckedOutput& m_out;
    std::vector<PlantLine> m_tableLines;
};

// The line of a plan's step: its module's or row's MAC and interface, its action and changes,
// and a warning for a gateway outside the subnet.
PlantLine LineOfStep(const PlantStep& step, const std::vector<PlantRow>& rows,
                     const std::vector<PlantModule>& modules);
