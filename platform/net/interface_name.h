#pragma once

#include <cstdint>
#include <string>

// The name the system shows for the interface (UTF-8): "eth0" on Linux, the adapter's friendly
// name ("以太网") on Windows; empty when there is no such interface.
std::string InterfaceName(uint32_t ifIndex);
