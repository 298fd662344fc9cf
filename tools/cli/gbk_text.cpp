/*
 * Decodes GBK bytes with Qt's converter, or as Latin-1 when Qt offers no such converter.
 */
#include "tools/cli/gbk_text.h"

#include <QStringDecoder>

QString FromGbk(std::string_view bytes) {
    QStringDecoder decoder("GBK");
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (!decoder.isValid()) {
        return QString::fromLatin1(view);
    }
    return decoder.decode(view);
}
