#include "ui/lower_layer_texts.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>
#include <vector>

#include "platform/dialog/data_exchange.h"
#include "ui/language.h"

namespace {

constexpr char kContext[] = "LowerLayerTexts";

// The update job's lines are these Chinese texts with their %1, %2 filled in.
const char* const kStatusLines[] = {
    QT_TRANSLATE_NOOP("LowerLayerTexts", "设备[%1]升级完成"),
    QT_TRANSLATE_NOOP("LowerLayerTexts", "设备[%1]升级中 %2"),
    QT_TRANSLATE_NOOP("LowerLayerTexts", "固件更新服务已启动"),
    QT_TRANSLATE_NOOP("LowerLayerTexts", "固件更新服务启动失败"),
};

// Matches a text with its placeholders as the values in them.
QRegularExpression PatternOf(const char* source) {
    QStringList pieces;
    for (const QString& piece :
         QString::fromUtf8(source).split(QRegularExpression(QStringLiteral("%\\d")))) {
        pieces << QRegularExpression::escape(piece);
    }
    return QRegularExpression(u'^' + pieces.join(QStringLiteral("(.+)")) + u'$');
}

}  // namespace

QString ServiceStatusText(std::string_view utf8Line) {
    const QString line =
        QString::fromUtf8(utf8Line.data(), static_cast<qsizetype>(utf8Line.size()));
    if (InstalledLanguage() == Language::Chinese) {
        return line;
    }
    static const std::vector<QRegularExpression> patterns = [] {
        std::vector<QRegularExpression> made;
        for (const char* source : kStatusLines) {
            made.push_back(PatternOf(source));
        }
        return made;
    }();
    for (size_t i = 0; i < patterns.size(); ++i) {
        const QRegularExpressionMatch match = patterns[i].match(line);
        if (match.hasMatch()) {
            QString text = QCoreApplication::translate(kContext, kStatusLines[i]);
            for (int value = 1; value <= match.lastCapturedIndex(); ++value) {
                text = text.arg(match.captured(value));
            }
            return text;
        }
    }
    return line;
}

QString ImageInfoText(const QString& info) {
    if (InstalledLanguage() == Language::Chinese) {
        return info;
    }
    static const char* const kLabels[] = {
        QT_TRANSLATE_NOOP("LowerLayerTexts", "软件版本:"),
        QT_TRANSLATE_NOOP("LowerLayerTexts", "产品型号:"),
        QT_TRANSLATE_NOOP("LowerLayerTexts", "创建时间:"),
        QT_TRANSLATE_NOOP("LowerLayerTexts", "适用型号:"),
        QT_TRANSLATE_NOOP("LowerLayerTexts", "文件数据错误"),
    };
    QStringList lines = info.split(u'\n');
    for (QString& line : lines) {
        for (const char* label : kLabels) {
            const QString chinese = QString::fromUtf8(label);
            if (line.startsWith(chinese)) {
                line.replace(0, chinese.size(), QCoreApplication::translate(kContext, label));
                break;
            }
        }
    }
    return lines.join(u'\n');
}

QString ModuleNameFaultText(ModuleNameFault fault) {
    switch (fault) {
        case ModuleNameFault::kTooLong:
            return MaxCharsMessage(kModuleNameMaxLength);
        case ModuleNameFault::kIllegalCharacter:
            return QCoreApplication::translate(
                "LowerLayerTexts",
                "模块名包含了非法字符\n可用的字符为：数字(0~9)、字母(a~z,A~Z)、下划线(_)");
        case ModuleNameFault::kNone:
            break;
    }
    return {};
}

std::string PlantFileFaultTextShown(const PlantFileFault& fault) {
    return InstalledLanguage() == Language::English ? PlantFileFaultText(fault)
                                                    : PlantFileFaultTextChinese(fault);
}

std::string PlantRefusalTextShown(const PlantRefusal& refusal) {
    return InstalledLanguage() == Language::English ? PlantRefusalText(refusal)
                                                    : PlantRefusalTextChinese(refusal);
}
