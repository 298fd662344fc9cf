#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Firmware service requests with the answer they get from an image of 1000 firmware bytes: the
// service tests check every one, and the fuzz seed writer stores them as the service's seeds.
struct ServiceCase {
    std::string name;
    std::vector<uint8_t> request;
    size_t replySize = 0;  // 0: dropped, no line
    uint8_t replyType = 0;
    uint32_t offset = 0;  // of a piece reply
    bool progressLine = false;
    uint32_t percent = 0;
};

inline void PrintTo(const ServiceCase& c, std::ostream* out) {
    *out << c.name;
}

inline constexpr size_t kCaseFirmwareSize = 1000;

struct DatagramFault {
    std::optional<uint16_t> length{};  // written instead of the payload's size
    bool badCrc = false;
};

// crc, length, type, payload; written here by hand so that the encoders are checked against it.
std::vector<uint8_t> MakeDatagram(uint8_t type, const std::vector<uint8_t>& payload,
                                  DatagramFault fault = {});
std::vector<uint8_t> PieceRequest(uint32_t offset, std::vector<uint8_t> extra = {});

std::vector<ServiceCase> ServiceCases();
