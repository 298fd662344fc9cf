/*
 * Loads a firmware image from disk and keeps it in the global g_pFirmwareImage, which owns it
 * until the next load or the destructor.
 */
#include "tools/cli/loaded_image.h"

#include "firmware/codec/firmware_image.h"
#include "platform/text/code_page.h"
#include "state/shared_pointers.h"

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

void ReleaseImage() {
    delete g_pFirmwareImage;
    g_pFirmwareImage = nullptr;
}

}  // namespace

CLoadedImage::~CLoadedImage() {
    ReleaseImage();
}

bool CLoadedImage::Load(const std::string& path, std::string& info) {
    // The old image goes first, so a failed load leaves the global null and not pointing at the
    // earlier image.
    ReleaseImage();
    auto* image = new FirmwareImage_tag;
    std::string gbkInfo;
    const bool loaded = LoadFirmwareImage(path, *image, gbkInfo);
    info = WithPlainLineEnds(FromCodePage936(gbkInfo).toUtf8().toStdString());
    if (!loaded) {
        delete image;
        return false;
    }
    g_pFirmwareImage = image;
    return true;
}
