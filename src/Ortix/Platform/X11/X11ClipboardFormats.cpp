#include "Platform/X11/X11ClipboardFormats.h"

namespace X11ClipboardFormats {
namespace {

const QString plainText = QStringLiteral("text/plain");
const QString html = QStringLiteral("text/html");
const QString uriList = QStringLiteral("text/uri-list");

bool isTextTarget(const QByteArray &target)
{
    return target == "UTF8_STRING" || target == "STRING" || target == "TEXT";
}

// Browsers hand out HTML and URL lists in UTF-16, with or without a byte order mark.
bool looksLikeUtf16(const QByteArray &data)
{
    if (data.size() < 2)
        return false;
    const auto byte0 = static_cast<quint8>(data.at(0));
    const auto byte1 = static_cast<quint8>(data.at(1));
    return (byte0 == 0xff && byte1 == 0xfe) || (byte0 == 0xfe && byte1 == 0xff) || (byte0 != 0 && byte1 == 0)
        || (byte0 == 0 && byte1 != 0);
}

QByteArray withoutTrailingNul(QByteArray data)
{
    if (data.endsWith('\0'))
        data.chop(1);
    return data;
}

} // namespace

bool isToolkitFormat(const QString &format)
{
    return format.startsWith(QLatin1String("application/x-qt-"));
}

bool isProtocolTarget(const QString &format)
{
    static const QStringList targets{
        QStringLiteral("TARGETS"),          QStringLiteral("MULTIPLE"),       QStringLiteral("TIMESTAMP"),
        QStringLiteral("SAVE_TARGETS"),     QStringLiteral("DELETE"),         QStringLiteral("INSERT_SELECTION"),
        QStringLiteral("INSERT_PROPERTY"),
    };
    return targets.contains(format);
}

QString formatOf(const QByteArray &target)
{
    if (isTextTarget(target))
        return plainText;
    if (target == "PIXMAP")
        return QStringLiteral("image/ppm");
    if (target == "text/x-moz-url")
        return uriList;
    return QString::fromLatin1(target);
}

QStringList snapshotFormats(const QList<QByteArray> &targets)
{
    QStringList formats;
    for (const QByteArray &target : targets) {
        if (target.isEmpty())
            continue;
        const QString format = formatOf(target);
        if (!formats.contains(format) && !isToolkitFormat(format) && !isProtocolTarget(format))
            formats.append(format);
    }
    return formats;
}

QList<QByteArray> legacyTextTargets(const QList<QByteArray> &targets)
{
    QList<QByteArray> legacy;
    for (const char *target : {"STRING", "TEXT"}) {
        if (targets.contains(QByteArray(target)))
            legacy.append(target);
    }
    return legacy;
}

QByteArray targetFor(const QString &format, const QList<QByteArray> &targets)
{
    const auto offered = [&](const char *target) { return targets.contains(QByteArray(target)); };
    if (format == plainText) {
        for (const char *target : {"UTF8_STRING", "STRING", "TEXT"}) {
            if (offered(target))
                return target;
        }
    } else if (format == uriList) {
        for (const char *target : {"text/uri-list", "text/x-moz-url"}) {
            if (offered(target))
                return target;
        }
    } else if (format == QLatin1String("image/ppm") && offered("PIXMAP")) {
        return "PIXMAP";
    }
    const QByteArray named = format.toLatin1();
    return targets.contains(named) ? named : QByteArray();
}

std::optional<QByteArray> snapshotBytes(const QString &format, const QByteArray &target, const QByteArray &data)
{
    if (data.isNull())
        return data;
    if (target == "PIXMAP" || format == QLatin1String("application/x-color"))
        return std::nullopt;
    if (format == plainText) {
        // Text goes through a QString, so malformed UTF-8 comes out repaired, as from Qt.
        if (target == "UTF8_STRING")
            return QString::fromUtf8(withoutTrailingNul(data)).toUtf8();
        if (target == "STRING" || target == "TEXT")
            return QString::fromLatin1(withoutTrailingNul(data)).toUtf8();
        return withoutTrailingNul(data);
    }
    if ((format == html || format == uriList) && data.size() > 1) {
        if (looksLikeUtf16(data)) {
            if (format == uriList)
                return std::nullopt;
            return QString::fromUtf16(reinterpret_cast<const char16_t *>(data.constData()), data.size() / 2).toUtf8();
        }
        return withoutTrailingNul(data);
    }
    return data;
}

} // namespace X11ClipboardFormats
