#include <gtest/gtest.h>

#include "protocol/codec/command_decoder.h"
#include "tests/protocol/codec/command_cases.h"

namespace {

class DecodeCommandCase : public ::testing::TestWithParam<CommandCase> {};

// A heap buffer of exactly the datagram's size, so a sanitizer build catches any read past it.
TEST_P(DecodeCommandCase, GivesTheExpectedCommand) {
    const CommandCase& c = GetParam();
    std::vector<uint8_t> buffer = c.frame;
    EXPECT_EQ(DecodeCommand(buffer.data(), buffer.size()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Frames, DecodeCommandCase, ::testing::ValuesIn(CommandCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
