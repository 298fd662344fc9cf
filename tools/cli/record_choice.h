#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "protocol/codec/device_info.h"
#include "tools/cli/scan_session.h"

// A command for one module goes out through the interface on which it answered. A module heard on
// two links (two interfaces on one network, or a bridge) has two records; picking one of them
// silently would send through a link the operator did not choose.
struct RecordChoice {
    enum class Outcome { kChosen, kNotFound, kSeveralInterfaces };
    Outcome outcome = Outcome::kNotFound;
    const DeviceInfo_tag* record = nullptr;  // kChosen: the record to send through
    std::vector<std::string> interfaces;     // kSeveralInterfaces: where it answered, by name
};

// Chooses among the records of `mac`. `interfaceName` names each record's interface; a non-empty
// `wanted` keeps only the records of the interface of that name.
RecordChoice ChooseRecord(const std::vector<DeviceInfo_tag>& records,
                          const std::array<uint8_t, 6>& mac,
                          const std::function<std::string(const DeviceInfo_tag&)>& interfaceName,
                          const QString& wanted);

// The record of `mac` in the session's scan, chosen by `--interface` when given. Null when there
// is none or more than one: then the reason is on standard error, prefixed "vemo-cli <command>:",
// and `exitStatus` is kExitNothingFound or kExitInvalidInput.
const DeviceInfo_tag* PickRecord(const CScanSession& session, const std::array<uint8_t, 6>& mac,
                                 const QString& wanted, const char* command, int& exitStatus);
