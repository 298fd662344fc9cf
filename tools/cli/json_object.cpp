#include "tools/cli/json_object.h"

#include <QLocale>
#include <cmath>

namespace {

bool NeedsEscape(char16_t code) {
    return code == u'"' || code == u'\\' || code < 0x20 || (code >= 0x7F && code <= 0x9F) ||
           code == 0x2028 || code == 0x2029;
}

void AppendString(QString& out, QStringView text) {
    out += u'"';
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (!NeedsEscape(code)) {
            out += c;
        } else if (c == u'"' || c == u'\\') {
            out += u'\\';
            out += c;
        } else if (code == u'\n') {
            out += QLatin1String("\\n");
        } else {
            out += QStringLiteral("\\u%1").arg(code, 4, 16, QLatin1Char('0'));
        }
    }
    out += u'"';
}

}  // namespace

QString& CJsonObject::Key(const char* key) {
    if (!m_members.isEmpty()) {
        m_members += QLatin1String(", ");
    }
    m_members += u'"';
    m_members += QLatin1String(key);  // a literal of the caller's: nothing to escape
    m_members += QLatin1String("\": ");
    return m_members;
}

CJsonObject& CJsonObject::Text(const char* key, QStringView value) {
    AppendString(Key(key), value);
    return *this;
}

CJsonObject& CJsonObject::Text(const char* key, std::string_view utf8) {
    return Text(key, QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

CJsonObject& CJsonObject::Integer(const char* key, int64_t value) {
    Key(key) += QString::number(value);
    return *this;
}

CJsonObject& CJsonObject::Decimal(const char* key, double value) {
    Key(key) += std::isfinite(value) ? QString::number(value, 'g', QLocale::FloatingPointShortest)
                                     : QStringLiteral("null");
    return *this;
}

CJsonObject& CJsonObject::Boolean(const char* key, bool value) {
    Key(key) += value ? QLatin1String("true") : QLatin1String("false");
    return *this;
}

CJsonObject& CJsonObject::Null(const char* key) {
    Key(key) += QLatin1String("null");
    return *this;
}

CJsonObject& CJsonObject::Object(const char* key, const CJsonObject& value) {
    Key(key) += value.ToString();
    return *this;
}

CJsonObject& CJsonObject::Array(const char* key, std::span<const CJsonObject> values) {
    QString& out = Key(key);
    out += u'[';
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) {
            out += QLatin1String(", ");
        }
        out += values[i].ToString();
    }
    out += u']';
    return *this;
}

QString CJsonObject::ToString() const {
    return u'{' + m_members + u'}';
}

QString CJsonObject::ToLine() const {
    return u'{' + m_members + QLatin1String("}\n");
}
