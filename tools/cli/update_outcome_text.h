#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <span>

#include "firmware/update_tracking.h"

// How vemo-cli update writes one module's outcome: scripts read the JSON line, people the plain
// one. Both end in a line feed.
// A model text: its bytes up to the first zero, decoded from code page 936. The plain line shows
// it with its control characters made visible; JSON keeps it exact.
QString ModelText(std::span<const uint8_t> model);
// attempts: the times the module was told.
QString OutcomeJsonLine(const UpdateTarget_tag& target, const TargetOutcome& outcome,
                        uint32_t attempts);
QString OutcomePlainLine(const UpdateTarget_tag& target, const TargetOutcome& outcome);
// With --check: what update would do to the module, "would-update", or why it is left alone
// ("not-applicable", "current", "newer"), in the outcome lines' shape without their progress
// fields.
QString CheckJsonLine(const UpdateTarget_tag& target, std::optional<UpdateResult> alone);
QString CheckPlainLine(const UpdateTarget_tag& target, std::optional<UpdateResult> alone);
