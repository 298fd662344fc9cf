#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// How a record's fields read as text, for the window, the command-line tool and the simulator.

// "00:1A:2B:3C:4D:5E"
std::string FormatMac(const std::array<uint8_t, 6>& mac);
// An address in network order (first octet in the first byte) as "192.168.1.200".
std::string FormatIp(uint32_t networkOrder);
// "1.2.10", the bytes in the order received.
std::string FormatVersion(const std::array<uint8_t, 3>& version);
// The bytes of a 17-byte text field up to its first zero; code page 936 bytes, not decoded.
std::string TextField(const std::array<uint8_t, 17>& field);

// Operator input. Each gives false, leaving out untouched, unless the whole text is valid.
// Six two-digit hexadecimal octets, either case, all separated by ':' or all by '-'.
bool ParseMac(std::string_view text, std::array<uint8_t, 6>& out);
// A dotted quad of decimal octets 0..255, without leading zeros, signs, spaces or anything else;
// out is in network order.
bool ParseIp(std::string_view text, uint32_t& out);
