#pragma once

#include <QString>
#include <cstdint>
#include <span>

#include "firmware/update_tracking.h"

// How vemo-cli update writes one module's outcome: scripts read the JSON line, people the plain
// one. Both end in a line feed.
const char* ResultName(UpdateResult result);  // "updated", "not-applicable", ...
// A model text: its bytes up to the first zero, decoded from code page 936. The plain line shows
// it with its control characters made visible; JSON keeps it exact.
QString ModelText(std::span<const uint8_t> model);
QString OutcomeJsonLine(const UpdateTarget_tag& target, const TargetOutcome& outcome);
QString OutcomePlainLine(const UpdateTarget_tag& target, const TargetOutcome& outcome);
// With --check: what update would do to the module, "would-update" or "not-applicable", in the
// outcome lines' shape without their progress fields.
QString CheckJsonLine(const UpdateTarget_tag& target, bool told);
QString CheckPlainLine(const UpdateTarget_tag& target, bool told);
