#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// Image files with the loader's verdict and info text (as UTF-8, TZ=UTC): the loader tests check
// every one, and the fuzz seed writer stores their bytes as the image loader's seeds.
struct ImageCase {
    std::string name;
    std::vector<uint8_t> bytes;
    bool valid = false;
    std::string infoUtf8;
};

inline void PrintTo(const ImageCase& c, std::ostream* out) {
    *out << c.name;
}

std::vector<ImageCase> ImageCases();
