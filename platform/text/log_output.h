#pragma once

// Sends the programs' log lines (Qt's message output) where they read right on this system.
// Called once at the start of main, before anything logs.
void InstallLogOutput();
