// Writes the codec tests' fixtures as the fuzzers' seed corpora, one file per case, under
// <folder>/reply_decoder, command_decoder, image_loader and service_datagram:
//   build/fuzz/seeds/write_fuzz_seeds fuzz/corpus
// Frames are written with seed 0, so their bytes lie in clear and the fuzzers' mutations land on
// the fields themselves.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "protocol/codec/frame.h"
#include "tests/firmware/codec/image_cases.h"
#include "tests/firmware/codec/service_request_cases.h"
#include "tests/protocol/codec/command_cases.h"
#include "tests/protocol/codec/reply_cases.h"

namespace {

namespace fs = std::filesystem;

// Large fixtures stay out of the committed corpus; the fuzzer grows its own inputs.
constexpr size_t kLargestSeed = 4096;

bool WriteSeed(const fs::path& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
    std::error_code error;
    fs::create_directories(folder, error);
    std::ofstream file(folder / name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    if (!file.good()) {
        std::fprintf(stderr, "write_fuzz_seeds: cannot write %s\n", (folder / name).c_str());
        return false;
    }
    return true;
}

// The same frame under seed 0: unscrambled, its checksum kept, whether right or wrong.
std::vector<uint8_t> InClear(std::vector<uint8_t> frame) {
    ScrambleFrame(frame.data(), static_cast<int>(frame.size()));
    std::fill_n(frame.begin(), std::min<size_t>(frame.size(), 4), 0);
    return frame;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_fuzz_seeds FOLDER\n");
        return 2;
    }
    const fs::path root(argv[1]);
    bool written = true;
    for (const ReplyCase& c : ReplyCases()) {
        written = WriteSeed(root / "reply_decoder", c.name, c.reply.Seal(0)) && written;
    }
    for (const CommandCase& c : CommandCases()) {
        written = WriteSeed(root / "command_decoder", c.name, InClear(c.frame)) && written;
    }
    for (const ImageCase& image : ImageCases()) {
        if (image.bytes.size() <= kLargestSeed) {
            written = WriteSeed(root / "image_loader", image.name, image.bytes) && written;
        }
    }
    for (const ServiceCase& request : ServiceCases()) {
        written = WriteSeed(root / "service_datagram", request.name, request.request) && written;
    }
    return written ? 0 : 1;
}
