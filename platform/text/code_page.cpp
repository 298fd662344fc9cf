#include "platform/text/code_page.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

QString FromCodePage936(std::span<const char> bytes) {
    const auto end = std::find(bytes.begin(), bytes.end(), '\0');
    const QByteArrayView text(bytes.data(), end - bytes.begin());
    QStringDecoder decoder("GBK");
    if (!decoder.isValid()) {
        return QString::fromLatin1(text);
    }
    return decoder.decode(text);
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
