#include "firmware/codec/sha256.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::span<const uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

struct Sha256Case {
    std::string input;
    std::string digest;
};

class Sha256Vectors : public ::testing::TestWithParam<Sha256Case> {};

TEST_P(Sha256Vectors, MatchStandardDigest) {
    EXPECT_EQ(Sha256Hex(Bytes(GetParam().input)), GetParam().digest);
}

// The empty string, "abc", a two-block message, and lengths around the padding boundary
// (55 bytes fits one block, 56 needs two) and a million bytes.
INSTANTIATE_TEST_SUITE_P(
    Standard, Sha256Vectors,
    ::testing::Values(
        Sha256Case{"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        Sha256Case{"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        Sha256Case{"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                   "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        Sha256Case{std::string(55, 'a'),
                   "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        Sha256Case{std::string(56, 'a'),
                   "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        Sha256Case{std::string(1000000, 'a'),
                   "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"}));

TEST(Sha256, PiecewiseUpdatesGiveTheDigestOfTheWhole) {
    const std::string text(1000, 'x');
    Sha256 hash;
    for (size_t at = 0; at < text.size(); at += 77) {
        hash.Update(Bytes(text.substr(at, 77)));
    }
    Sha256 whole;
    whole.Update(Bytes(text));
    EXPECT_EQ(hash.Finish(), whole.Finish());
}

}  // namespace
