#include "UI/Typography.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QResource>

namespace Typography {

namespace {

const QString shippedFamily = QStringLiteral("DejaVu Sans");
const QString shippedFixedFamily = QStringLiteral("DejaVu Sans Mono");
const QString roundedFamily = QStringLiteral("Comfortaa");

// The desktop's families the windows draw with; none until the application font is installed.
DesktopFonts &desktopFonts()
{
    static DesktopFonts fonts;
    return fonts;
}

// `preferred` (when there is one) before `fallbacks`, each family once.
QStringList withFallbacks(const QString &preferred, const QStringList &fallbacks)
{
    QStringList result;
    if (!preferred.isEmpty())
        result.append(preferred);
    for (const QString &family : fallbacks) {
        if (!result.contains(family, Qt::CaseInsensitive))
            result.append(family);
    }
    return result;
}

QString installedFamily(const QFont &font)
{
    if (font.family().isEmpty())
        return {};
    return QFontInfo(font).family();
}

const char *const shippedFaces[] = {
    ":/fonts/DejaVuSans.ttf",     ":/fonts/DejaVuSans-Bold.ttf",
    ":/fonts/DejaVuSansMono.ttf", ":/fonts/DejaVuSansMono-Bold.ttf",
    ":/fonts/Comfortaa-Regular.ttf", ":/fonts/Comfortaa-Bold.ttf",
};

struct StyleMetrics
{
    int pixelSize;
    QFont::Weight weight;
};

// The desktop text styles' sizes, one logical pixel per point.
StyleMetrics metrics(TextStyle style)
{
    switch (style) {
    case TextStyle::largeTitle:
        return {26, QFont::Normal};
    case TextStyle::title:
        return {22, QFont::Normal};
    case TextStyle::title2:
        return {17, QFont::Normal};
    case TextStyle::title3:
        return {15, QFont::Normal};
    case TextStyle::headline:
        return {13, QFont::Bold};
    case TextStyle::body:
        return {13, QFont::Normal};
    case TextStyle::callout:
        return {12, QFont::Normal};
    case TextStyle::subheadline:
        return {11, QFont::Normal};
    case TextStyle::footnote:
        return {10, QFont::Normal};
    case TextStyle::caption:
        return {10, QFont::Normal};
    case TextStyle::caption2:
        return {10, QFont::Medium};
    }
    return {13, QFont::Normal};
}

// A face stored uncompressed in the program is read in place: the font database keeps the data of
// every application font for the life of the program, and a copy of each file would stay on the
// heap for good, where the program's own pages are read from disk only where a glyph needs them.
int addShippedFace(const QString &path)
{
    const QResource resource(path);
    if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression)
        return QFontDatabase::addApplicationFontFromData(
            QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), resource.size()));
    return QFontDatabase::addApplicationFont(path);
}

bool loadShippedFaces()
{
    bool allLoaded = true;
    for (const char *face : shippedFaces)
        allLoaded = addShippedFace(QString::fromLatin1(face)) >= 0 && allLoaded;
    return allLoaded;
}

} // namespace

DesktopFonts DesktopFonts::fromPlatform()
{
    return {installedFamily(QFontDatabase::systemFont(QFontDatabase::GeneralFont)),
            installedFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont))};
}

bool installApplicationFont(const DesktopFonts &desktop)
{
    static const bool loaded = loadShippedFaces();
    desktopFonts() = desktop;
    QGuiApplication::setFont(font(TextStyle::body, false));
    return loaded;
}

QStringList families(bool rounded)
{
    const QStringList design = withFallbacks(desktopFonts().interface, {shippedFamily, shippedFixedFamily});
    return rounded ? withFallbacks(roundedFamily, design) : design;
}

QStringList fixedFamilies()
{
    return withFallbacks(desktopFonts().fixed, {shippedFixedFamily});
}

int pixelSize(TextStyle style)
{
    return metrics(style).pixelSize;
}

QFont::Weight weight(TextStyle style)
{
    return metrics(style).weight;
}

QFont font(TextStyle style, bool rounded)
{
    QFont result = sized(style);
    result.setFamilies(families(rounded));
    return result;
}

QFont sized(TextStyle style)
{
    QFont result;
    result.setPixelSize(pixelSize(style));
    result.setWeight(weight(style));
    return result;
}

} // namespace Typography
