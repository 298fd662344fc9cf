#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "protocol/plant/plant_file.h"

// The plant planner: a plant file's rows against one scan, one action per module, and the
// refusals that keep an unsound plan from being sent at all. Pure: no sockets, no clock.

// One scan record as the planner sees it.
struct PlantModule {
    std::array<uint8_t, 6> mac{};
    std::string interface;  // the local interface it answered on
    uint8_t ipMode = 0;
    uint32_t ip = 0;  // network order
    uint32_t mask = 0;
    uint32_t gateway = 0;
    std::string name;     // UTF-8 (decoded from the module's code page by the caller)
    std::string model{};  // UTF-8, decoded the same way
};

enum class PlantAction {
    kUnchanged,  // the module shows what its row plans
    kChange,     // a set-network command would make it so
    kMissing,    // in the file, not found
    kUnlisted,   // found, not in the file; left alone
};

enum class PlantField { kName, kIpMode, kIp, kMask, kGateway };

struct PlantChange {
    PlantField field = PlantField::kName;
    std::string from;  // as the command line shows it: names, "dhcp"/"static"/number, addresses
    std::string to;
};

// What a set-network command sends: the row's plan over the module's own name when the file has
// no name column.
struct PlantSettings {
    uint8_t ipMode = 0;
    uint32_t ip = 0;  // all three zero for DHCP
    uint32_t mask = 0;
    uint32_t gateway = 0;
    std::string name;
};

struct PlantStep {
    PlantAction action = PlantAction::kUnchanged;
    int row = -1;                       // index into the rows; -1 for an unlisted module
    int module = -1;                    // index into the modules; -1 for a missing one
    std::vector<PlantChange> changes;   // kChange: in the order of PlantField
    PlantSettings settings;             // kChange: what to send
    bool gatewayOutsideSubnet = false;  // a warning only
    // kMissing, where the row names a model: the one unlisted module of that model that answers
    // on the row's interface (any, when the row names none), which can take the row's place;
    // `changes` and `settings` are then what it would be sent. -1 for none.
    int replacement = -1;
    // kMissing: the modules that could replace it when that is not one alone (two or more of the
    // model, or one that is the only candidate of another missing row too): nothing is guessed.
    std::vector<int> replacementCandidates{};
};

enum class PlantRefusalKind {
    kSameModuleTwice,   // two rows name one module (otherLine)
    kSameAddress,       // two modules on one link would end up on one fixed address (otherLine,
                        // or otherMac for a module not in the file)
    kNetworkAddress,    // a fixed address that is its subnet's network address
    kBroadcastAddress,  // ... or its broadcast address
    kMaskNotContiguous,
    kBadName,            // the name the command would send breaks the module-name rule
    kModeNotSettable,    // a mode other than DHCP or fixed that a command would have to send
    kSeveralInterfaces,  // the MAC answered on several links and the row names none
};

struct PlantRefusal {
    PlantRefusalKind kind = PlantRefusalKind::kSameModuleTwice;
    int line = 0;  // the row's line in the file
    std::array<uint8_t, 6> mac{};
    int otherLine = 0;
    std::array<uint8_t, 6> otherMac{};
    std::string detail;  // the address, name, mode or interfaces concerned
};

struct PlantPlan {
    std::vector<PlantStep> steps;  // the rows in file order, then unlisted modules in scan order
    std::vector<PlantRefusal> refusals;  // in file order; any one keeps the plan from being sent
    // kSameAddress between modules the plan leaves alone: a conflict that is there already, in
    // file order; said, not refused.
    std::vector<PlantRefusal> warnings;

    bool Sound() const { return refusals.empty(); }
    // Whether every listed module shows its plan: nothing to change, nothing missing.
    bool Matches() const;
};

PlantPlan MakePlantPlan(const std::vector<PlantRow>& rows, const std::vector<PlantModule>& modules);

// How the module differs from its row, in the order of PlantField; empty when it shows the plan.
// The one rule by which a plan is made and a command is verified.
std::vector<PlantChange> PlantChanges(const PlantRow& row, const PlantModule& module);

// "unchanged", "change", "missing", "unlisted"; "name", "ipMode", "ip", "mask", "gateway".
const char* PlantActionKey(PlantAction action);
const char* PlantFieldKey(PlantField field);
// Why a plan is refused, without the line: English for the command line, Chinese for the window.
std::string PlantRefusalText(const PlantRefusal& refusal);
std::string PlantRefusalTextChinese(const PlantRefusal& refusal);
// An address two modules the plan leaves alone share already, without the line.
std::string PlantWarningText(const PlantRefusal& warning);
std::string PlantWarningTextChinese(const PlantRefusal& warning);
