#pragma once

#include <string>

// The image the service hands out, held in g_pFirmwareImage while the command runs.
class CLoadedImage {
public:
    CLoadedImage() = default;
    ~CLoadedImage();  // releases the image and clears g_pFirmwareImage
    CLoadedImage(const CLoadedImage&) = delete;
    CLoadedImage& operator=(const CLoadedImage&) = delete;

    // False for a bad file, which leaves no image; info gets the file's info text as UTF-8 with
    // plain line ends (for a bad file: the lines read so far and the error line).
    bool Load(const std::string& path, std::string& info);
};
