#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "protocol/codec/frame.h"
#include "tests/unit/protocol_codec/command_cases.h"
#include "tests/unit/protocol_codec/reply_cases.h"

// Writes the fixtures of these tests as the fuzzers' seed corpora when VEMO_WRITE_FUZZ_SEEDS names
// a folder (fuzz/corpus to refresh the committed ones): one file per case, under reply_decoder/ and
// command_decoder/. Each is written with seed 0, so its bytes lie in clear and the fuzzers'
// mutations land on the fields themselves.

namespace {

namespace fs = std::filesystem;

void WriteSeed(const fs::path& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
    fs::create_directories(folder);
    std::ofstream file(folder / name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(file.good()) << (folder / name);
}

// The same frame under seed 0: unscrambled, its checksum kept, whether right or wrong.
std::vector<uint8_t> InClear(std::vector<uint8_t> frame) {
    ScrambleFrame(frame.data(), static_cast<int>(frame.size()));
    std::fill_n(frame.begin(), std::min<size_t>(frame.size(), 4), 0);
    return frame;
}

TEST(FuzzSeeds, WriteTheFixturesAsSeedCorpora) {
    const char* target = std::getenv("VEMO_WRITE_FUZZ_SEEDS");
    if (target == nullptr || *target == '\0') {
        GTEST_SKIP() << "VEMO_WRITE_FUZZ_SEEDS names no folder";
    }
    const fs::path root(target);
    for (const ReplyCase& c : ReplyCases()) {
        WriteSeed(root / "reply_decoder", c.name, c.reply.Seal(0));
    }
    for (const CommandCase& c : CommandCases()) {
        WriteSeed(root / "command_decoder", c.name, InClear(c.frame));
    }
}

}  // namespace
