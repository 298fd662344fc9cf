#pragma once

#include "bench/burst/burst_result.h"
#include "bench/burst/replayer.h"

// vemo-cli scan --json on the program's own socket path: every reply into the scan session's
// device table, each new module's row written as a JSON object through the checked output into
// /dev/null, as the command writes standard output. The plant has `modules` modules.
BurstResult RunCliJsonScan(const CReplayer& replayer, int tickMs, size_t modules);
