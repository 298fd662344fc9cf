#include "tests/protocol/codec/reply_cases.h"

#include <array>
#include <cstring>

#include "protocol/codec/reply_elements.h"
#include "tests/protocol/codec/sample_device.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes First16(const std::array<uint8_t, 17>& text) {
    return Bytes(text.begin(), text.end() - 1);
}

// The mode, then ip, mask and gateway as they lie in memory. Sized once: growing a one-byte vector
// by inserts trips a false -Warray-bounds of GCC 12 at -O3.
Bytes AddressingOf(const DeviceInfo_tag& device) {
    Bytes data(1 + 3 * sizeof(uint32_t));
    data[0] = device.ipMode;
    uint8_t* next = data.data() + 1;
    for (uint32_t address : {device.ip, device.mask, device.gateway}) {
        std::memcpy(next, &address, sizeof address);
        next += sizeof address;
    }
    return data;
}

const DeviceInfo_tag kDevice = SampleDevice();
const Bytes kMac(kDevice.mac.begin(), kDevice.mac.end());
const Bytes kAddressing = AddressingOf(kDevice);
const Bytes kName = First16(kDevice.name);
const Bytes kVersion(kDevice.version.begin(), kDevice.version.end());
const Bytes kModel = First16(kDevice.model);
const Bytes kExt(kDevice.extInfo.begin(), kDevice.extInfo.end());

ReplyBuilder Required() {
    ReplyBuilder reply;
    AddRequired(reply);
    return reply;
}

ReplyBuilder& AddOptional(ReplyBuilder& reply) {
    return reply.Element(ELEM_VERSION, kVersion)
        .Element(ELEM_MODEL, kModel)
        .Element(ELEM_EXT, kExt);
}

ReplyBuilder AllElements() {
    ReplyBuilder reply = Required();
    AddOptional(reply);
    return reply;
}

DeviceInfo_tag Full() {
    DeviceInfo_tag device = kDevice;
    device.socket = nullptr;
    return device;
}

DeviceInfo_tag WithName(std::string_view bytes) {
    DeviceInfo_tag device = RequiredOnly();
    device.name = Text(bytes);
    return device;
}

DeviceInfo_tag WithVersion(std::array<uint8_t, 3> version) {
    DeviceInfo_tag device = RequiredOnly();
    device.version = version;
    return device;
}

DeviceInfo_tag WithIpMode(uint8_t ipMode) {
    DeviceInfo_tag device = RequiredOnly();
    device.ipMode = ipMode;
    return device;
}

Bytes Filled(size_t size, uint8_t value) {
    return Bytes(size, value);
}

std::vector<ReplyCase> AcceptedCases() {
    ReplyBuilder optionalFirst;
    AddRequired(AddOptional(optionalFirst));
    ReplyBuilder modeTwo;
    Bytes addressingModeTwo = kAddressing;
    addressingModeTwo[0] = 2;
    modeTwo.Element(ELEM_MAC, kMac)
        .Element(ELEM_ADDRESSING, addressingModeTwo)
        .Element(ELEM_NAME, kName)
        .Terminator();
    return {
        {"exactly_the_required_elements", Required().Terminator(), RequiredOnly()},
        {"every_element", AllElements().Terminator(), Full()},
        {"optional_elements_before_the_required", optionalFirst.Terminator(), Full()},
        {"no_terminator_ends_at_the_last_element", Required(), RequiredOnly()},
        {"last_element_ending_at_the_datagram_end",
         Required().Element(ELEM_VERSION, Bytes{7, 8, 9}), WithVersion({7, 8, 9})},
        {"nonzero_address_mode_kept_as_sent", modeTwo, WithIpMode(2)},
        {"sixteen_byte_name_in_full",
         Required().Element(ELEM_NAME, First16(Text("ABCDEFGHIJKLMNOP"))),
         WithName("ABCDEFGHIJKLMNOP")},
        {"name_with_inner_zero_keeps_the_bytes_after_it",
         Required().Element(ELEM_NAME,
                            Bytes{'A', 'B', 0, 'C', 'D', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'Z'}),
         [] {
             DeviceInfo_tag device = RequiredOnly();
             device.name = {'A', 'B', 0, 'C', 'D', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'Z', 0};
             return device;
         }()},
        {"later_occurrence_overwrites",
         ReplyBuilder()
             .Element(ELEM_MAC, Filled(6, 0xEE))
             .Element(ELEM_ADDRESSING, Filled(13, 0xEE))
             .Element(ELEM_NAME, Filled(16, 'x'))
             .Element(ELEM_VERSION, Bytes{9, 9, 9})
             .Element(ELEM_MAC, kMac)
             .Element(ELEM_ADDRESSING, kAddressing)
             .Element(ELEM_NAME, kName)
             .Element(ELEM_VERSION, Bytes{1, 2, 3}),
         WithVersion({1, 2, 3})},
        // Stepping by the needed size instead of L would land on the zero bytes and end the list.
        {"unknown_type_steps_over_its_length",
         ReplyBuilder()
             .Element(ELEM_MAC, kMac)
             .ElementWithLength(3, 7, Bytes{0, 0})
             .ElementWithLength(1, 5, {})
             .ElementWithLength(255, 0xFE, Filled(254, 0))
             .Element(ELEM_ADDRESSING, kAddressing)
             .Element(ELEM_NAME, kName),
         RequiredOnly()},
        {"known_element_longer_than_needed",
         ReplyBuilder()
             .ElementWithLength(9, ELEM_MAC, Bytes{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0, 0})
             .Element(ELEM_ADDRESSING, kAddressing)
             .Element(ELEM_NAME, kName),
         RequiredOnly()},
        {"zero_length_leaves_later_elements_unread",
         Required().Terminator().Element(ELEM_VERSION, kVersion), RequiredOnly()},
        {"element_reaching_past_the_end_is_not_used",
         Required().ElementWithLength(4, ELEM_VERSION, Bytes{7, 8}), RequiredOnly()},
        {"short_element_after_a_full_one_leaves_it",
         Required().ElementWithLength(6, ELEM_MAC, Filled(5, 0xEE)), RequiredOnly()},
        {"short_optional_element_stepped_over",
         ReplyBuilder()
             .Element(ELEM_MAC, kMac)
             .ElementWithLength(3, ELEM_VERSION, Bytes{0, 0})
             .Element(ELEM_ADDRESSING, kAddressing)
             .Element(ELEM_NAME, kName),
         RequiredOnly()},
    };
}

std::vector<ReplyCase> RejectedCases() {
    auto without = [](uint8_t missing) {
        ReplyBuilder reply;
        AddOptional(reply);
        if (missing != ELEM_MAC) {
            reply.Element(ELEM_MAC, kMac);
        }
        if (missing != ELEM_ADDRESSING) {
            reply.Element(ELEM_ADDRESSING, kAddressing);
        }
        if (missing != ELEM_NAME) {
            reply.Element(ELEM_NAME, kName);
        }
        return reply.Terminator();
    };
    return {
        {"missing_mac", without(ELEM_MAC), std::nullopt},
        {"missing_addressing", without(ELEM_ADDRESSING), std::nullopt},
        {"missing_name", without(ELEM_NAME), std::nullopt},
        {"empty_body", ReplyBuilder().Terminator(), std::nullopt},
        {"zero_length_before_the_name",
         ReplyBuilder()
             .Element(ELEM_MAC, kMac)
             .Element(ELEM_ADDRESSING, kAddressing)
             .Terminator()
             .Element(ELEM_NAME, kName),
         std::nullopt},
        {"required_element_reaching_past_the_end",
         ReplyBuilder()
             .Element(ELEM_MAC, kMac)
             .Element(ELEM_ADDRESSING, kAddressing)
             .ElementWithLength(17, ELEM_NAME, Filled(15, 'n')),
         std::nullopt},
        {"short_mac_does_not_count",
         ReplyBuilder()
             .ElementWithLength(6, ELEM_MAC, Filled(5, 0x11))
             .Element(ELEM_ADDRESSING, kAddressing)
             .Element(ELEM_NAME, kName),
         std::nullopt},
        {"short_addressing_does_not_count",
         ReplyBuilder()
             .Element(ELEM_MAC, kMac)
             .ElementWithLength(13, ELEM_ADDRESSING, Filled(12, 0x11))
             .Element(ELEM_NAME, kName),
         std::nullopt},
        {"type_byte_only_name_does_not_count",
         ReplyBuilder()
             .Element(ELEM_MAC, kMac)
             .Element(ELEM_ADDRESSING, kAddressing)
             .ElementWithLength(1, ELEM_NAME, {}),
         std::nullopt},
    };
}

}  // namespace

ReplyBuilder& AddRequired(ReplyBuilder& reply) {
    return reply.Element(ELEM_MAC, kMac)
        .Element(ELEM_ADDRESSING, kAddressing)
        .Element(ELEM_NAME, kName);
}

DeviceInfo_tag RequiredOnly() {
    DeviceInfo_tag device;
    device.ip = kDevice.ip;
    device.mask = kDevice.mask;
    device.gateway = kDevice.gateway;
    device.mac = kDevice.mac;
    device.ipMode = kDevice.ipMode;
    device.name = kDevice.name;
    return device;
}

std::vector<ReplyCase> ReplyCases() {
    std::vector<ReplyCase> cases = AcceptedCases();
    for (ReplyCase& rejected : RejectedCases()) {
        cases.push_back(std::move(rejected));
    }
    return cases;
}
