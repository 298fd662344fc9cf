#include "tools/cli/loaded_image.h"

#include "platform/text/code_page.h"

namespace {

// The info text ends its lines the Windows way; a terminal wants plain line feeds.
std::string WithPlainLineEnds(const std::string& text) {
    std::string plain;
    plain.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Drops a CR only when an LF follows it: "a\r\nb\rc" becomes "a\nb\rc".
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            plain += text[i];
        }
    }
    return plain;
}

}  // namespace

bool LoadImageFile(const std::string& path, FirmwareImage_tag& image, std::string& info) {
    std::string gbkInfo;
    const bool loaded = LoadFirmwareImage(path, image, gbkInfo);
    info = WithPlainLineEnds(FromCodePage936(gbkInfo).toUtf8().toStdString());
    return loaded;
}
