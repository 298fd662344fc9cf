#pragma once

#include "bench/burst/burst_result.h"
#include "bench/burst/replayer.h"

// One scan through the whole program: the main window on the enumerated interfaces, shown, its
// own one-second timer running the scan cycle it starts at initialisation, every reply merged and
// drawn by its device list. Needs a QApplication.
BurstResult RunWindowScan(const CReplayer& replayer);
