#include "tests/protocol/codec/command_cases.h"

#include <algorithm>

#include "protocol/codec/commands.h"
#include "protocol/codec/reply_encoder.h"
#include "tests/protocol/codec/sample_device.h"
#include "tests/protocol/codec/sequence_random.h"

namespace {

using Bytes = std::vector<uint8_t>;

template <size_t N>
Bytes ToBytes(const std::array<uint8_t, N>& frame) {
    return Bytes(frame.begin(), frame.end());
}

Bytes Sealed(Bytes frame) {
    SealFrame(frame.data(), frame.size(), 0x5EED0001);
    return frame;
}

// A sealed frame of any size from 8 bytes whose body is only a command code.
Bytes CodeOnly(uint16_t code, size_t size) {
    Bytes frame(size, 0);
    frame[6] = static_cast<uint8_t>(code);
    frame[7] = static_cast<uint8_t>(code >> 8);
    return Sealed(frame);
}

Bytes WithWrongChecksum(Bytes frame) {
    frame[4] ^= 0x40;
    return frame;
}

SetNetworkCommand ExpectedSetNetwork(const DeviceInfo_tag& device) {
    SetNetworkCommand command;
    command.mac = device.mac;
    command.ipMode = device.ipMode;
    command.ip = device.ip;
    command.mask = device.mask;
    command.gateway = device.gateway;
    std::copy_n(device.name.begin(), command.name.size(), command.name.begin());
    return command;
}

UpdateOneCommand ExpectedUpdateOne(const DeviceInfo_tag& device, uint16_t port) {
    return {device.mac, device.ip, device.mask, device.gateway, port};
}

std::vector<CommandCase> AcceptedCases() {
    const DeviceInfo_tag device = SampleDevice();
    DeviceInfo_tag dhcp = device;
    dhcp.ipMode = 0;
    dhcp.ip = dhcp.mask = dhcp.gateway = 0;
    dhcp.name = Text("pump");
    const Bytes version{1, 2, 10};
    const Bytes model{'V', 'M', '-', '2', '0', '0', 'X', 'Y'};
    return {
        {"scan", ToBytes(EncodeScanRequest(Sequence({0x12345678, 0x9ABCDEF0}))), ScanCommand{}},
        {"scan_zero_seed", ToBytes(EncodeScanRequest(Sequence({}))), ScanCommand{}},
        {"set_network_static", ToBytes(EncodeSetNetwork(device, Sequence({0xA5A5A5A5, 7}))),
         ExpectedSetNetwork(device)},
        {"set_network_dhcp", ToBytes(EncodeSetNetwork(dhcp, Sequence({0xFFFFFFFF, 1}))),
         ExpectedSetNetwork(dhcp)},
        {"update_one", ToBytes(EncodeUpdateOne(device, 55357, Sequence({3, 4}))),
         ExpectedUpdateOne(device, 55357)},
        {"update_all", ToBytes(EncodeUpdateAll(40000, version, model, Sequence({5, 6}))),
         UpdateAllCommand{40000, {1, 2, 10}, {'V', 'M', '-', '2', '0', '0', 'X', 'Y'}}},
        {"update_all_without_version_or_model",
         ToBytes(EncodeUpdateAll(55357, Bytes{1, 2, 3, 4}, Bytes(9, 'M'), Sequence({8, 9}))),
         UpdateAllCommand{55357, {}, {}}},
    };
}

std::vector<CommandCase> RejectedCases() {
    const Bytes updateOne = ToBytes(EncodeUpdateOne(SampleDevice(), 55357, Sequence({3, 4})));
    return {
        {"wrong_checksum", WithWrongChecksum(updateOne), std::nullopt},
        {"scan_code_one_byte_long", CodeOnly(CMD_SCAN, kScanRequestSize + 1), std::nullopt},
        {"set_network_code_one_byte_short", CodeOnly(CMD_SET_NETWORK, kSetNetworkSize - 1),
         std::nullopt},
        {"update_one_code_at_update_all_length", CodeOnly(CMD_UPDATE_ONE, kUpdateAllSize),
         std::nullopt},
        {"update_all_code_at_update_one_length", CodeOnly(CMD_UPDATE_ALL, kUpdateOneSize),
         std::nullopt},
        {"unknown_code", CodeOnly(0x0124, kSetNetworkSize), std::nullopt},
        {"half_a_command_code", Sealed(Bytes(7, 0)), std::nullopt},
        {"six_bytes", Bytes(6, 0), std::nullopt},
        {"device_reply", EncodeReply(SampleDevice(), 0x0BADCAFE), std::nullopt},
    };
}

}  // namespace

std::vector<CommandCase> CommandCases() {
    std::vector<CommandCase> cases = AcceptedCases();
    for (CommandCase& rejected : RejectedCases()) {
        cases.push_back(std::move(rejected));
    }
    return cases;
}
