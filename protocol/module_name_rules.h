#pragma once

#include <string>
#include <string_view>

// What a module name may be, for the settings dialog and the command-line tool alike: at most 16
// characters, each a digit, an ASCII letter or an underscore. The empty name passes.

constexpr int kModuleNameMaxLength = 16;

enum class ModuleNameFault {
    kNone,
    kTooLong,           // more than 16 characters
    kIllegalCharacter,  // a character other than 0-9 A-Z a-z _
};

// `name` is UTF-8; each code point counts as one character, and any byte outside ASCII is
// illegal. Length is checked first.
ModuleNameFault CheckModuleName(std::string_view name);

// The settings dialog's message for a fault, in UTF-8; empty for kNone. The command line words
// its own English messages from the same faults.
std::string ModuleNameFaultMessage(ModuleNameFault fault);
