#include "UI/SystemSymbol.h"

#include "UI/ApplicationAppearance.h"
#include "UI/Palette.h"

#include <QFile>
#include <QSvgRenderer>

#include <gtest/gtest.h>

namespace {

// Every symbol the windows, panels and menus name.
const QStringList symbolsTheWindowsUse = {
    "arrow.right", "arrow.triangle.2.circlepath", "calendar", "character.cursor.ibeam",
    "checkmark.circle", "checkmark.circle.fill", "checkmark.shield.fill", "circle.lefthalf.filled",
    "doc.on.clipboard", "doc.plaintext", "ellipsis.circle", "exclamationmark.circle.fill",
    "exclamationmark.triangle", "exclamationmark.triangle.fill", "eye", "gearshape",
    "hand.raised.square", "icloud", "info.circle", "internaldrive", "keyboard", "lock.shield",
    "magnifyingglass", "menubar.rectangle", "minus", "minus.circle", "moon", "nosign",
    "paintpalette", "pause", "pause.circle", "pause.fill", "play", "plus",
    "plus.rectangle.on.rectangle", "record.circle", "sun.max", "tag", "text.alignleft",
    "text.badge.plus", "tray", "xmark", "xmark.circle.fill",
};

struct Coverage
{
    int painted = 0;
    int offTint = 0;
};

// Pixels the symbol covers, and how many of them are not the tint's colour.
Coverage coverage(const QImage &image, const QColor &tint)
{
    Coverage c;
    const QImage straight = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < straight.height(); ++y) {
        for (int x = 0; x < straight.width(); ++x) {
            const QColor pixel = straight.pixelColor(x, y);
            if (pixel.alpha() < 200)
                continue;
            ++c.painted;
            if (qAbs(pixel.red() - tint.red()) > 2 || qAbs(pixel.green() - tint.green()) > 2
                || qAbs(pixel.blue() - tint.blue()) > 2)
                ++c.offTint;
        }
    }
    return c;
}

TEST(SystemSymbol, EveryNameTheWindowsUseHasAnSvg)
{
    QStringList expected = symbolsTheWindowsUse;
    expected.sort();
    EXPECT_EQ(SystemSymbol::names(), expected);
    for (const QString &name : SystemSymbol::names()) {
        const QString path = SystemSymbol::resourcePath(name);
        ASSERT_TRUE(QFile::exists(path)) << name.toStdString() << " -> " << path.toStdString();
        QSvgRenderer renderer(path);
        EXPECT_TRUE(renderer.isValid()) << path.toStdString();
    }
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/icons/LICENSE")));
}

TEST(SystemSymbol, TintingColoursEverySymbolsPixels)
{
    const QColor tint = QColor::fromRgb(0xC2185B);
    for (const QString &name : SystemSymbol::names()) {
        const QPixmap pixmap = SystemSymbol::pixmap(name, QSize(24, 24), tint, 2.0);
        ASSERT_FALSE(pixmap.isNull()) << name.toStdString();
        EXPECT_EQ(pixmap.size(), QSize(48, 48));
        EXPECT_EQ(pixmap.devicePixelRatio(), 2.0);
        const Coverage c = coverage(pixmap.toImage(), tint);
        EXPECT_GT(c.painted, 40) << name.toStdString() << " draws (almost) nothing";
        EXPECT_LT(c.painted, 48 * 48 * 3 / 4) << name.toStdString() << " fills its square";
        EXPECT_EQ(c.offTint, 0) << name.toStdString();
    }
}

TEST(SystemSymbol, FilledFormsCoverMoreThanOutlines)
{
    const QColor tint(Qt::black);
    const auto painted = [&tint](const char *name) {
        return coverage(SystemSymbol::pixmap(QString::fromLatin1(name), QSize(32, 32), tint).toImage(),
                        tint)
            .painted;
    };
    EXPECT_GT(painted("checkmark.circle.fill"), 2 * painted("checkmark.circle"));
    EXPECT_GT(painted("exclamationmark.triangle.fill"), 2 * painted("exclamationmark.triangle"));
}

TEST(SystemSymbol, APaletteTintIsResolvedWhenDrawn)
{
    const Palette calamaio = Palette::named(PaletteID::calamaio);
    const QIcon icon = SystemSymbol::icon(QStringLiteral("gearshape"), calamaio.ink);
    ASSERT_FALSE(icon.isNull());

    ApplicationAppearance::instance()->setForced(ApplicationAppearance::Forced::light);
    const QColor light = calamaio.ink.resolved(AppearanceName::light);
    Coverage c = coverage(icon.pixmap(QSize(24, 24)).toImage(), light);
    EXPECT_GT(c.painted, 0);
    EXPECT_EQ(c.offTint, 0);

    ApplicationAppearance::instance()->setForced(ApplicationAppearance::Forced::dark);
    const QColor dark = calamaio.ink.resolved(AppearanceName::dark);
    c = coverage(icon.pixmap(QSize(24, 24)).toImage(), dark);
    EXPECT_GT(c.painted, 0);
    EXPECT_EQ(c.offTint, 0);
    ApplicationAppearance::instance()->setForced(ApplicationAppearance::Forced::light);

    const QImage disabled = icon.pixmap(QSize(24, 24), QIcon::Disabled).toImage();
    EXPECT_EQ(coverage(disabled, light).painted, 0) << "a disabled symbol is drawn faded";
}

TEST(SystemSymbol, UnknownNamesGiveNothing)
{
    for (const char *name : {"", "Gearshape", "trash", "gearshape.fill"}) {
        EXPECT_TRUE(SystemSymbol::resourcePath(QString::fromLatin1(name)).isEmpty()) << name;
        EXPECT_TRUE(SystemSymbol::icon(QString::fromLatin1(name), QColor(Qt::red)).isNull()) << name;
        EXPECT_TRUE(SystemSymbol::pixmap(QString::fromLatin1(name), QSize(16, 16), Qt::red).isNull());
    }
}

} // namespace
