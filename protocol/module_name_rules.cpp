#include "protocol/module_name_rules.h"

namespace {

constexpr std::string_view kTooLongTemplate = "输入的字符请不要多于 %1 个。";
constexpr std::string_view kIllegalCharacterMessage =
    "模块名包含了非法字符\n可用的字符为：数字(0~9)、字母(a~z,A~Z)、下划线(_)";

bool IsNameCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

size_t CodePoints(std::string_view text) {
    size_t count = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++count;  // every byte that is not a continuation starts a character
        }
    }
    return count;
}

}  // namespace

ModuleNameFault CheckModuleName(std::string_view name) {
    if (CodePoints(name) > static_cast<size_t>(kModuleNameMaxLength)) {
        return ModuleNameFault::kTooLong;
    }
    for (const char c : name) {
        if (!IsNameCharacter(c)) {
            return ModuleNameFault::kIllegalCharacter;
        }
    }
    return ModuleNameFault::kNone;
}

std::string ModuleNameFaultMessage(ModuleNameFault fault) {
    switch (fault) {
        case ModuleNameFault::kTooLong: {
            std::string message(kTooLongTemplate);
            message.replace(message.find("%1"), 2, std::to_string(kModuleNameMaxLength));
            return message;
        }
        case ModuleNameFault::kIllegalCharacter:
            return std::string(kIllegalCharacterMessage);
        case ModuleNameFault::kNone:
            break;
    }
    return {};
}
