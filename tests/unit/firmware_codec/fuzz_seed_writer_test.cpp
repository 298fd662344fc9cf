#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/unit/firmware_codec/image_cases.h"
#include "tests/unit/firmware_codec/service_request_cases.h"
#include "tools/testkit/image_builder.h"

namespace {

// Large fixtures stay out of the committed corpus; the fuzzer grows its own inputs.
constexpr size_t kLargestSeed = 4096;

// Writes the fixtures as seed corpora when VEMO_WRITE_FUZZ_SEEDS names a folder:
// VEMO_WRITE_FUZZ_SEEDS=fuzz/corpus ctest -R FuzzSeeds
TEST(FuzzSeeds, WrittenFromTheFixturesWhenAsked) {
    const char* folder = std::getenv("VEMO_WRITE_FUZZ_SEEDS");
    if (folder == nullptr || *folder == '\0') {
        GTEST_SKIP() << "VEMO_WRITE_FUZZ_SEEDS is not set";
    }
    const std::filesystem::path root(folder);
    std::filesystem::create_directories(root / "image_loader");
    std::filesystem::create_directories(root / "service_datagram");
    for (const ImageCase& image : ImageCases()) {
        if (image.bytes.size() <= kLargestSeed) {
            EXPECT_TRUE(testkit::WriteBytesToFile((root / "image_loader" / image.name).string(),
                                                  image.bytes));
        }
    }
    for (const ServiceCase& request : ServiceCases()) {
        EXPECT_TRUE(testkit::WriteBytesToFile((root / "service_datagram" / request.name).string(),
                                              request.request));
    }
}

}  // namespace
