// Any datagram that reaches a simulated device goes through the command decoder. A mutated frame
// almost never keeps its checksum, so each input is also decoded once more sealed as it stands (its
// bytes taken as a clear frame), which lets the mutations reach the command fields. Seeds: the
// command tests' fixtures in clear (written by fuzz/seeds/write_fuzz_seeds).

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "common/little_endian.h"
#include "protocol/codec/command_decoder.h"
#include "protocol/codec/commands.h"

namespace {

void Require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

const RandomSource kRandom = [] { return 0x2545F491u; };

template <size_t N>
std::vector<uint8_t> ToVector(const std::array<uint8_t, N>& frame) {
    return std::vector<uint8_t>(frame.begin(), frame.end());
}

DeviceInfo_tag RecordOf(const std::array<uint8_t, 6>& mac, uint32_t ip, uint32_t mask,
                        uint32_t gateway) {
    DeviceInfo_tag device;
    device.mac = mac;
    device.ip = ip;
    device.mask = mask;
    device.gateway = gateway;
    return device;
}

// What the PC's encoders make of a decoded command: the same command again.
std::vector<uint8_t> Reencode(const DeviceCommand& command) {
    if (const auto* set = std::get_if<SetNetworkCommand>(&command)) {
        DeviceInfo_tag device = RecordOf(set->mac, set->ip, set->mask, set->gateway);
        device.ipMode = set->ipMode;
        std::copy(set->name.begin(), set->name.end(), device.name.begin());
        return ToVector(EncodeSetNetwork(device, kRandom));
    }
    if (const auto* one = std::get_if<UpdateOneCommand>(&command)) {
        const DeviceInfo_tag device = RecordOf(one->mac, one->ip, one->mask, one->gateway);
        return ToVector(EncodeUpdateOne(device, one->port, kRandom));
    }
    if (const auto* all = std::get_if<UpdateAllCommand>(&command)) {
        return ToVector(EncodeUpdateAll(all->port, all->version, all->model, kRandom));
    }
    return ToVector(EncodeScanRequest(kRandom));
}

// The command lengths in the order of the variant's alternatives.
size_t SizeOf(const DeviceCommand& command) {
    constexpr size_t sizes[] = {kScanRequestSize, kSetNetworkSize, kUpdateOneSize, kUpdateAllSize};
    return sizes[command.index()];
}

// buffer holds exactly the datagram's size on the heap, so AddressSanitizer sees any read past it.
void Decode(std::unique_ptr<uint8_t[]> buffer, size_t size) {
    const auto command = DecodeCommand(buffer.get(), size);
    if (command) {
        Require(size == SizeOf(*command));
        std::vector<uint8_t> again = Reencode(*command);
        Require(DecodeCommand(again.data(), again.size()) == command);
    }
}

std::unique_ptr<uint8_t[]> Copy(const uint8_t* data, size_t size) {
    auto buffer = std::make_unique<uint8_t[]>(size);
    std::copy_n(data, size, buffer.get());
    return buffer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Decode(Copy(data, size), size);
    if (size >= kMinIncomingFrameSize) {
        auto sealed = Copy(data, size);
        SealFrame(sealed.get(), size, ReadLe32(sealed.get()));
        Decode(std::move(sealed), size);
    }
    return 0;
}
