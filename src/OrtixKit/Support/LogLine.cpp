#include "Support/LogLine.h"

namespace LogLine {

namespace {

bool needsEscape(char32_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029
        || (c >= 0xd800 && c <= 0xdfff);
}

} // namespace

QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        char32_t code = c.unicode();
        if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            out.append(c);
            out.append(text.at(++i));
            continue;
        }
        if (!needsEscape(code)) {
            out.append(c);
            continue;
        }
        switch (code) {
        case '\n': out.append(QLatin1String("\\n")); break;
        case '\r': out.append(QLatin1String("\\r")); break;
        case '\t': out.append(QLatin1String("\\t")); break;
        default:
            out.append(QLatin1String("\\u{")).append(QString::number(quint32(code), 16)).append(QLatin1Char('}'));
        }
    }
    return out;
}

QString stamp(const QDateTime &time)
{
    // The format-string overload formats in the C locale, so digits stay ASCII.
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QString make(const QDateTime &time, const QString &message)
{
    return QLatin1Char('[') + stamp(time) + QLatin1String("] ") + escaped(message) + QLatin1Char('\n');
}

} // namespace LogLine
