#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// A section of the loaded file, referred to in place by its payload's offset and length.
struct ImageSectionRef {
    bool present = false;
    uint32_t offset = 0;  // of the payload inside fileData
    uint32_t length = 0;
};

struct FirmwareImage_tag {
    std::vector<uint8_t> fileData;    // the whole file, byte for byte
    ImageSectionRef header;           // type 5, exactly 128 bytes
    ImageSectionRef firmware;         // type 6
    ImageSectionRef applicableModel;  // type 7
    ImageSectionRef version;          // type 2

    // The section's payload inside fileData; empty for an absent section.
    std::span<const uint8_t> Payload(const ImageSectionRef& section) const;
};

constexpr uint32_t kImageMagic = 0xE5AA6E90;
constexpr size_t kImageMinSize = 10;
constexpr size_t kImageMaxSize = 1048576;

// The info text is code page 936 bytes, as the sections carry them; lines end in "\r\n", and a bad
// file ends with "文件数据错误\n" (in code page 936) after the lines already written.
// Both replace the record and the info text; on false the record is left empty. A path that cannot
// be opened gives false with an empty info text. The file is read whole and parsed like the bytes.
bool LoadFirmwareImage(const std::string& path, FirmwareImage_tag& image, std::string& info);
bool LoadFirmwareImageFromBytes(std::vector<uint8_t> bytes, FirmwareImage_tag& image,
                                std::string& info);

// Both write into a buffer with room for 512 bytes and give the number of bytes copied.
// A piece is the firmware data from offset on, at most 512 bytes; percent is the progress that the
// offset stands for (offset * 100 / length), 100 at or past the end, 0 without firmware.
uint32_t CopyHeaderBlock(const FirmwareImage_tag* image, uint8_t* buffer);
uint32_t CopyFirmwarePiece(const FirmwareImage_tag* image, uint8_t* buffer, uint32_t offset,
                           uint32_t& percent);
