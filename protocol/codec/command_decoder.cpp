#include "protocol/codec/command_decoder.h"

#include <algorithm>
#include <cstring>

#include "common/little_endian.h"
#include "protocol/codec/command_layout.h"
#include "protocol/codec/commands.h"
#include "protocol/codec/frame.h"

namespace layout = command_layout;

namespace {

// A code added here needs a case in CommandAt too, whose default would otherwise return it as a
// ScanCommand.
std::optional<size_t> SizeOfCommand(uint16_t code) {
    switch (code) {
        case CMD_SCAN:
            return kScanRequestSize;
        case CMD_SET_NETWORK:
            return kSetNetworkSize;
        case CMD_UPDATE_ONE:
            return kUpdateOneSize;
        case CMD_UPDATE_ALL:
            return kUpdateAllSize;
        default:
            return std::nullopt;
    }
}

// Copied bytewise because addresses lie at odd offsets, such as 15 in the network settings, where
// a direct 32-bit read could be misaligned.
uint32_t AddressAt(const uint8_t* at) {
    uint32_t networkOrder = 0;
    std::memcpy(&networkOrder, at, sizeof networkOrder);
    return networkOrder;
}

std::array<uint8_t, 6> MacAt(const uint8_t* at) {
    std::array<uint8_t, 6> mac;
    std::copy_n(at, mac.size(), mac.begin());
    return mac;
}

SetNetworkCommand SetNetworkAt(const uint8_t* frame) {
    namespace at = layout::set_network;
    SetNetworkCommand command;
    command.mac = MacAt(frame + at::kMac);
    command.ipMode = frame[at::kIpMode];
    command.ip = AddressAt(frame + at::kIp);
    command.mask = AddressAt(frame + at::kMask);
    command.gateway = AddressAt(frame + at::kGateway);
    // The 16 bytes from offset 27 end at 43, where the 4-byte tail of the 47-byte frame begins.
    std::copy_n(frame + at::kName, command.name.size(), command.name.begin());
    return command;
}

UpdateOneCommand UpdateOneAt(const uint8_t* frame) {
    namespace at = layout::update_one;
    UpdateOneCommand command;
    command.mac = MacAt(frame + at::kMac);
    command.ip = AddressAt(frame + at::kIp);
    command.mask = AddressAt(frame + at::kMask);
    command.gateway = AddressAt(frame + at::kGateway);
    // Unlike the addresses, the port becomes a host number, read low byte first.
    command.port = ReadLe16(frame + at::kPort);
    return command;
}

UpdateAllCommand UpdateAllAt(const uint8_t* frame) {
    namespace at = layout::update_all;
    UpdateAllCommand command;
    command.port = ReadLe16(frame + at::kPort);
    std::copy_n(frame + at::kVersion, command.version.size(), command.version.begin());
    std::copy_n(frame + at::kModel, command.model.size(), command.model.begin());
    return command;
}

// code is one of the four known ones and frame holds exactly that command's length.
DeviceCommand CommandAt(uint16_t code, const uint8_t* frame) {
    switch (code) {
        case CMD_SET_NETWORK:
            return SetNetworkAt(frame);
        case CMD_UPDATE_ONE:
            return UpdateOneAt(frame);
        case CMD_UPDATE_ALL:
            return UpdateAllAt(frame);
        default:
            return ScanCommand{};
    }
}

}  // namespace

std::optional<DeviceCommand> DecodeCommand(uint8_t* buffer, size_t n) {
    // The code occupies bytes 6 and 7, so fewer than 8 bytes would make the read below leave the
    // buffer. It is read after opening because the frame arrives scrambled.
    if (!OpenIncomingFrame(buffer, n) || n < layout::kPayload) {
        return std::nullopt;
    }
    const uint16_t code = ReadLe16(buffer + layout::kCode);
    // An empty optional equals no number, so this one test rejects unknown codes as well as wrong
    // lengths.
    if (SizeOfCommand(code) != n) {
        return std::nullopt;
    }
    return CommandAt(code, buffer);
}
