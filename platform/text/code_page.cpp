#include "platform/text/code_page.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

QString FromCodePage936(std::span<const char> bytes) {
    const auto end = std::find(bytes.begin(), bytes.end(), '\0');
    // Below 0x80 the code page is ASCII: most module texts need no decoder, whose making costs
    // more than the rest of a listed row.
    if (std::all_of(bytes.begin(), end, [](char c) { return static_cast<uint8_t>(c) < 0x80; })) {
        return QString::fromLatin1(bytes.data(), end - bytes.begin());
    }
    QByteArray text(bytes.data(), end - bytes.begin());
    QStringDecoder decoder("GBK");
    if (!decoder.isValid()) {
        return QString::fromLatin1(text);
    }
    // The decoder keeps a lead byte waiting for its trail byte; a closing zero byte ends that
    // wait, so a text cut after a lead byte shows U+FFFD there instead of losing it.
    text.append('\0');
    QString decoded = decoder.decode(text);
    if (decoded.endsWith(QChar(u'\0'))) {
        decoded.chop(1);
    }
    return decoded;
}

QString FromCodePage936(std::span<const uint8_t> bytes) {
    return FromCodePage936(
        std::span<const char>(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

QByteArray ToCodePage936(const QString& text) {
    QStringEncoder encoder("GBK");
    if (!encoder.isValid()) {
        return text.toLatin1();
    }
    return encoder.encode(text);
}
