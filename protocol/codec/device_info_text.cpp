/*
 * Converts device fields to display text and parses typed MAC and IPv4 addresses back. Addresses
 * go through a byte array in memory order, so the first octet comes first whatever the host's byte
 * order. Both parsers accept only a complete, exact text, without surrounding spaces, and write
 * their result just on success, so a caller's earlier value survives a bad input.
 */
#include "protocol/codec/device_info_text.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <span>

namespace {

constexpr size_t kMacTextSize = 17;  // six octets of two digits and five separators

std::array<uint8_t, 4> AddressBytes(uint32_t networkOrder) {
    std::array<uint8_t, 4> bytes;
    std::memcpy(bytes.data(), &networkOrder, bytes.size());
    return bytes;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads one octet of a dotted quad from the front of text and removes it; false unless it is 1 to
// 3 digits, without a leading zero, at most 255.
bool TakeOctet(std::string_view& text, uint8_t& octet) {
    size_t digits = 0;
    // Counting runs on to a fourth digit so that "1234" is seen as too long instead of being read
    // as 123 with a 4 left over.
    while (digits < text.size() && digits < 4 && IsDigit(text[digits])) {
        ++digits;
    }
    // A lone "0" passes, but "01" does not, as some parsers read a leading zero as octal.
    if (digits == 0 || digits > 3 || (digits > 1 && text[0] == '0')) {
        return false;
    }
    unsigned value = 0;
    for (size_t i = 0; i < digits; ++i) {
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
    }
    if (value > 255) {
        return false;
    }
    octet = static_cast<uint8_t>(value);
    text.remove_prefix(digits);
    return true;
}

// Bytes as decimal numbers joined by dots; a list of a hundred thousand devices formats millions of
// these, so no format string is parsed for each.
std::string DottedDecimal(std::span<const uint8_t> bytes) {
    // Room for four octets at most: 15 characters, and one spare because sizeof counts the
    // terminator. The callers pass 3 or 4 bytes; a longer span needs a larger buffer.
    char text[sizeof "255.255.255.255"];
    char* end = text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) {
            *end++ = '.';
        }
        end = std::to_chars(end, text + sizeof text, bytes[i]).ptr;
    }
    // to_chars writes no terminating zero, so the end pointer sets the length.
    return std::string(text, end);
}

}  // namespace

std::string FormatMac(const std::array<uint8_t, 6>& mac) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Filled with colons beforehand, so the loop writes digits only: octet 1 with value 0x0A puts
    // "0A" at positions 3 and 4, and the colon at 5 stays.
    std::string text(kMacTextSize, ':');
    for (size_t octet = 0; octet < mac.size(); ++octet) {
        text[octet * 3] = kHex[mac[octet] >> 4];
        text[octet * 3 + 1] = kHex[mac[octet] & 0xF];
    }
    return text;
}

std::string FormatIp(uint32_t networkOrder) {
    return DottedDecimal(AddressBytes(networkOrder));
}

std::string FormatVersion(const std::array<uint8_t, 3>& version) {
    return DottedDecimal(version);
}

std::string TextField(const std::array<uint8_t, 17>& field) {
    // A field without a zero byte is taken whole, all 17 bytes. The bytes are passed on undecoded.
    const auto end = std::find(field.begin(), field.end(), 0);
    return std::string(field.begin(), end);
}

bool ParseMac(std::string_view text, std::array<uint8_t, 6>& out) {
    // The length is tested first, which makes text[2] and the later indexes up to 16 valid.
    if (text.size() != kMacTextSize || (text[2] != ':' && text[2] != '-')) {
        return false;
    }
    // The first separator sets the rule for the rest, so "00:11-22:33:44:55" is refused.
    const char separator = text[2];
    std::array<uint8_t, 6> mac;
    for (size_t octet = 0; octet < mac.size(); ++octet) {
        const size_t at = octet * 3;
        const int high = HexDigit(text[at]);
        const int low = HexDigit(text[at + 1]);
        // No separator follows the last octet; looking for one would read position 17, past the
        // end.
        const bool separated = octet == mac.size() - 1 || text[at + 2] == separator;
        if (high < 0 || low < 0 || !separated) {
            return false;
        }
        mac[octet] = static_cast<uint8_t>(high << 4 | low);
    }
    out = mac;
    return true;
}

bool ParseIp(std::string_view text, uint32_t& out) {
    std::array<uint8_t, 4> bytes;
    for (size_t octet = 0; octet < bytes.size(); ++octet) {
        if (octet > 0) {
            if (text.empty() || text[0] != '.') {
                return false;
            }
            text.remove_prefix(1);
        }
        if (!TakeOctet(text, bytes[octet])) {
            return false;
        }
    }
    if (!text.empty()) {
        return false;
    }
    std::memcpy(&out, bytes.data(), sizeof out);
    return true;
}
