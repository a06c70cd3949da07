#include "UI/Typography.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QRawFont>
#include <QTextLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The families whose faces actually draw `text` in `font`, fallbacks included.
QStringList familiesDrawing(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList used;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        const QString family = run.rawFont().familyName();
        for (quint32 glyph : run.glyphIndexes())
            EXPECT_NE(glyph, 0u) << "no glyph in " << family.toStdString() << " for "
                                 << text.toStdString();
        if (!used.contains(family))
            used << family;
    }
    return used;
}

// The desktop's faces as a test sets them; afterwards the application draws with the platform's
// again, as the program does.
class TypographyTest : public ::testing::Test
{
protected:
    void TearDown() override { Typography::installApplicationFont(); }
};

// A fake desktop that names faces every machine has (two of the shipped ones, swapped), so what
// is drawn shows which family won.
TEST_F(TypographyTest, TheDesktopsFacesDrawTheTextAndTheShippedOnesStandInWhenItNamesNone)
{
    using Typography::DesktopFonts;
    const struct {
        const char *name;
        DesktopFonts desktop;
        QString interface;
        QString fixed;
    } cases[] = {
        {"a desktop with faces of its own", {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("DejaVu Sans")},
         QStringLiteral("DejaVu Sans Mono"), QStringLiteral("DejaVu Sans")},
        {"a desktop that names no face", {}, QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Sans Mono")},
        {"a desktop that names only an interface face", {QStringLiteral("DejaVu Sans Mono"), QString()},
         QStringLiteral("DejaVu Sans Mono"), QStringLiteral("DejaVu Sans Mono")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Typography::installApplicationFont(c.desktop));
        EXPECT_EQ(QGuiApplication::font().family(), c.interface);
        EXPECT_EQ(QGuiApplication::font().pixelSize(), Typography::pixelSize(TextStyle::body));
        EXPECT_EQ(familiesDrawing(QStringLiteral("Snippets"), Typography::font(TextStyle::body, false)),
                  QStringList{c.interface});
        // The rounded palettes draw with the rounded face whatever the desktop's.
        EXPECT_EQ(familiesDrawing(QStringLiteral("Snippets"), Typography::font(TextStyle::body, true)),
                  QStringList{QStringLiteral("Comfortaa")});
        QFont fixed = Typography::sized(TextStyle::body);
        fixed.setFamilies(Typography::fixedFamilies());
        EXPECT_EQ(familiesDrawing(QStringLiteral("Snippets"), fixed), QStringList{c.fixed});
    }
}

TEST_F(TypographyTest, ThePlatformsFacesAreInstalledFamilies)
{
    const Typography::DesktopFonts desktop = Typography::DesktopFonts::fromPlatform();
    const QStringList installed = QFontDatabase::families();
    EXPECT_TRUE(installed.contains(desktop.interface)) << desktop.interface.toStdString();
    EXPECT_TRUE(installed.contains(desktop.fixed)) << desktop.fixed.toStdString();
}

TEST_F(TypographyTest, KeyGlyphsLatinAndCyrillicComeFromTheShippedFamilies)
{
    ASSERT_TRUE(Typography::installApplicationFont(Typography::DesktopFonts()));
    const QStringList samples = {
        QStringLiteral("⌘⌥⇧⌃⇥↵⎋↑↓←→"),
        QStringLiteral("Ortix Duvorera: àèéìòù ÄÖÜß ñ ç"),
        QStringLiteral("Русский: Ёё Жж Щщ Ъъ"),
        QStringLiteral("“•” — · ✓ …"),
    };
    for (bool rounded : {false, true}) {
        const QStringList shipped = Typography::families(rounded);
        for (TextStyle style : {TextStyle::body, TextStyle::headline}) {
            for (const QString &text : samples) {
                const QStringList used = familiesDrawing(text, Typography::font(style, rounded));
                EXPECT_FALSE(used.isEmpty());
                for (const QString &family : used)
                    EXPECT_TRUE(shipped.contains(family))
                        << text.toStdString() << " drawn with " << family.toStdString();
            }
        }
    }
    // Plain text is drawn in the design's own face, not a fallback.
    EXPECT_EQ(familiesDrawing(QStringLiteral("Snippets"), Typography::font(TextStyle::body, true)),
              QStringList{QStringLiteral("Comfortaa")});
    EXPECT_EQ(familiesDrawing(QStringLiteral("Snippets"), Typography::font(TextStyle::body, false)),
              QStringList{QStringLiteral("DejaVu Sans")});
}

TEST(Typography, TextStylesShrinkFromLargeTitleToCaption)
{
    const TextStyle order[] = {TextStyle::largeTitle, TextStyle::title,    TextStyle::title2,
                               TextStyle::title3,     TextStyle::headline, TextStyle::body,
                               TextStyle::callout,    TextStyle::subheadline,
                               TextStyle::footnote,   TextStyle::caption,  TextStyle::caption2};
    for (size_t i = 1; i < std::size(order); ++i)
        EXPECT_LE(Typography::pixelSize(order[i]), Typography::pixelSize(order[i - 1])) << i;
    EXPECT_EQ(Typography::pixelSize(TextStyle::body), 13);
    EXPECT_EQ(Typography::pixelSize(TextStyle::headline), Typography::pixelSize(TextStyle::body));
    EXPECT_GT(Typography::weight(TextStyle::headline), Typography::weight(TextStyle::body));
    const QFont font = Typography::font(TextStyle::title3, true);
    EXPECT_EQ(font.pixelSize(), 15);
    EXPECT_EQ(font.families(), Typography::families(true));
}

TEST_F(TypographyTest, ASizedTextKeepsTheDesignItsWindowGives)
{
    ASSERT_TRUE(Typography::installApplicationFont(Typography::DesktopFonts()));
    QWidget window;
    window.setFont(Typography::font(TextStyle::body, true));
    auto *label = new QLabel(QStringLiteral("Label"), &window);
    label->setFont(Typography::sized(TextStyle::headline));
    EXPECT_EQ(label->font().family(), QStringLiteral("Comfortaa"));
    EXPECT_EQ(label->font().pixelSize(), 13);
    EXPECT_EQ(label->font().weight(), QFont::Bold);

    window.setFont(Typography::font(TextStyle::body, false));
    EXPECT_EQ(label->font().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(label->font().weight(), QFont::Bold);
}

} // namespace
