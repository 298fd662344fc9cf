#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/random/system_random.h"

// Every discovery datagram: a 32-bit seed in clear at 0, a CRC-16 of the body at 4, the body from
// 6; everything after the seed is XORed with a keystream started from the seed.
constexpr size_t kFrameChecksumOffset = 4;
constexpr size_t kFrameBodyOffset = 6;
constexpr size_t kMinIncomingFrameSize = 7;  // seed, checksum and at least one body byte

// A source of fresh 32-bit values for seeds and tails; tests put their own in its place.
using RandomSource = std::function<uint32_t()>;

// CRC-16/ARC; a length of zero or less gives 0.
uint16_t Crc16(const uint8_t* data, int length);

// XORs bytes 4..length-1 with the xorshift32 keystream seeded from bytes 0..3. Its own inverse.
void ScrambleFrame(uint8_t* frame, int length);

// Writes the seed and the checksum over the clear body (bytes 6..n-1), then scrambles. Nothing for
// n below 6.
void SealFrame(uint8_t* frame, size_t n, uint32_t seed);

// Finishes a request whose command code and payload are already at offsets 6..n-5: draws a fresh
// seed, then a fresh tail, writes the checksum over the clear body, then scrambles. Nothing for n
// below 12.
void SealRequestFrame(uint8_t* frame, size_t n, const RandomSource& random);

// Validates an incoming frame in place: unscrambles it and checks the checksum. False (and the
// buffer untouched) for fewer than 7 bytes; false for a checksum mismatch.
bool OpenIncomingFrame(uint8_t* frame, size_t n);
