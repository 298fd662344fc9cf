// Writes a valid firmware image for the Ansible lab run, so that no image is a stored blob.
// Usage: write_test_image OUT MAJOR.MINOR.PATCH MODEL FIRMWARE_BYTES
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/testkit/image_builder.h"

int main(int argc, char** argv) {
    unsigned major = 0, minor = 0, patch = 0;
    if (argc != 5 || std::sscanf(argv[2], "%u.%u.%u", &major, &minor, &patch) != 3 || major > 255 ||
        minor > 255 || patch > 255) {
        std::fputs("usage: write_test_image OUT MAJOR.MINOR.PATCH MODEL FIRMWARE_BYTES\n", stderr);
        return 2;
    }
    testkit::ImageContents contents;
    contents.firmware = testkit::SampleFirmware(std::strtoul(argv[4], nullptr, 10));
    contents.version = {static_cast<uint8_t>(major), static_cast<uint8_t>(minor),
                        static_cast<uint8_t>(patch)};
    contents.applicableModel = argv[3];
    if (!testkit::WriteBytesToFile(argv[1], testkit::ValidImage(contents).Build())) {
        std::fprintf(stderr, "write_test_image: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
