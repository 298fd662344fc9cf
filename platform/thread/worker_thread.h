#pragma once

#include <string>
#include <thread>

// What a pool of worker threads asks of the system.

// The processors this process may run on.
unsigned UsableCores();
// Names the calling thread for debuggers and process lists (at most 15 bytes are kept on Linux).
void NameThisThread(const std::string& name);
// The processor time the thread has used, in seconds; -1 when it cannot be read.
double ThreadCpuSeconds(std::thread& thread);
