#pragma once

#include "bench/burst/burst_result.h"
#include "bench/burst/replayer.h"

// One scan through the whole program: the main window on the enumerated interfaces, shown, the
// scan cycle it starts at initialisation ticked once a second, every reply merged and drawn by its
// device list. The plant has `modules` modules. Needs a QApplication.
BurstResult RunWindowScan(const CReplayer& replayer, size_t modules);
