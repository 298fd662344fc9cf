// firmwareCrc32 beside zlib's crc32 over the largest image (1 MiB), in bytes per second: the
// firmware service checks every datagram and the loader every section with it.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "firmware/codec/firmware_crc32.h"

namespace {

constexpr size_t kImageBytes = 1 << 20;

const std::vector<uint8_t>& ImageBytes() {
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> data(kImageBytes);
        uint32_t seed = 0x9E3779B9;
        for (uint8_t& byte : data) {
            seed = seed * 1664525 + 1013904223;
            byte = static_cast<uint8_t>(seed >> 24);
        }
        return data;
    }();
    return bytes;
}

void BM_FirmwareCrc32(benchmark::State& state) {
    const std::vector<uint8_t>& data = ImageBytes();
    for (auto _ : state) {
        benchmark::DoNotOptimize(firmwareCrc32(data.data(), static_cast<int64_t>(data.size())));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

void BM_ZlibCrc32(benchmark::State& state) {
    const std::vector<uint8_t>& data = ImageBytes();
    for (auto _ : state) {
        benchmark::DoNotOptimize(crc32(0, data.data(), static_cast<uInt>(data.size())));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

// A full piece reply is checked the same way, 519 bytes at a time.
void BM_FirmwareCrc32PieceReply(benchmark::State& state) {
    const std::vector<uint8_t>& data = ImageBytes();
    for (auto _ : state) {
        benchmark::DoNotOptimize(firmwareCrc32(data.data() + 4, 519));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 519));
}

BENCHMARK(BM_FirmwareCrc32);
BENCHMARK(BM_ZlibCrc32);
BENCHMARK(BM_FirmwareCrc32PieceReply);

}  // namespace
