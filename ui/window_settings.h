#pragma once

// What the window remembers between runs, in the user's configuration.

// 自动扫描: off until the user turns it on, so that a first start scans once, as it always did.
bool RememberedAutoScan();
void RememberAutoScan(bool on);
