#pragma once

#include <cstdint>
#include <span>
#include <vector>

// The firmware service's replies as a device expects them, built from the image's own bytes
// without the service's code.
std::vector<uint8_t> ExpectedHeaderReply(std::span<const uint8_t> headerBlock);
std::vector<uint8_t> ExpectedPieceReply(std::span<const uint8_t> firmware, uint32_t offset);
uint32_t ExpectedPercent(uint32_t firmwareLength, uint32_t offset);
