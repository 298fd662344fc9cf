#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>

#include "firmware/codec/firmware_image.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// The file's size by seeking to its end, or -1 when it has none (a pipe, a failed seek).
long FileSize(std::FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) {
        return -1;
    }
    const long size = std::ftell(file);
    if (std::fseek(file, 0, SEEK_SET) != 0) {
        return -1;
    }
    return size;
}

// The whole file, or nothing when its size is out of range, memory is short or the read is short.
// An empty result is then rejected by the parser like any other bad file.
std::vector<uint8_t> ReadWholeFile(std::FILE* file) {
    const long size = FileSize(file);
    if (size < static_cast<long>(kImageMinSize) || size > static_cast<long>(kImageMaxSize)) {
        return {};
    }
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        return {};
    }
    if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        return {};
    }
    return bytes;
}

}  // namespace

bool LoadFirmwareImage(const std::string& path, FirmwareImage_tag& image, std::string& info) {
    info.clear();
    image = FirmwareImage_tag{};
    // fopen takes a folder for reading on Linux, yet it holds no bytes: it is a path that cannot be
    // opened as a file, with nothing to describe.
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
        return false;
    }
    std::vector<uint8_t> bytes;
    {
        const FileHandle file{std::fopen(path.c_str(), "rb")};
        if (!file) {
            return false;  // nothing to describe: the info text stays empty
        }
        bytes = ReadWholeFile(file.get());
    }
    return LoadFirmwareImageFromBytes(std::move(bytes), image, info);
}
