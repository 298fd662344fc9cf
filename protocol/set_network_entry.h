#pragma once

#include <string>

#include "history/history_entry.h"
#include "protocol/codec/device_info.h"

// The history's entry for a set-network command: the module as it reported itself, and the
// addressing and name it was sent, each as "dhcp, name N" or "static A mask M gateway G, name N".
// Texts from the module are decoded from code page 936.
HistoryEntry SetNetworkEntry(const DeviceInfo_tag& reported, const DeviceInfo_tag& sent,
                             const std::string& interfaceName);

// "dhcp" or "static A mask M gateway G".
std::string AddressingText(const DeviceInfo_tag& record);

// A record's model, decoded, for the history's entries.
std::string ModelForHistory(const DeviceInfo_tag& record);
