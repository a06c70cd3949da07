#include "UI/Palette.h"

#include "UI/ApplicationAppearance.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using ColorField = Color Palette::*;

struct ColorRow
{
    const char *field;
    ColorField member;
    // calamaio, blackAndWhite, watercolour, petalo, brick; each light then dark.
    std::array<quint32, 10> values;
};

const ColorRow colorTable[] = {
    {"ink", &Palette::ink,
     {0x1F3F8A, 0x8EABFF, 0x111111, 0xF2F2F2, 0x9C553D, 0xE9A385, 0xC2185B, 0xFF6FA8, 0x0055BF, 0xF2CD37}},
    {"onInk", &Palette::onInk,
     {0xFFFFFF, 0x0F1730, 0xFFFFFF, 0x111111, 0xFFFFFF, 0x2A1A12, 0xFFFFFF, 0x2A0716, 0xFFFFFF, 0x05131D}},
    {"window", &Palette::window,
     {0xFFFFFF, 0x1B1E25, 0xFFFFFF, 0x161616, 0xFFFAF4, 0x2A221D, 0xFFFFFF, 0x26171F, 0xFBF7EE, 0x05131D}},
    {"sidebar", &Palette::sidebar,
     {0xF3F4F6, 0x21252D, 0xF5F5F5, 0x1C1C1C, 0xF7EEE3, 0x312822, 0xFDF2F7, 0x2E1C26, 0xF2E8D2, 0x0A3463}},
    {"field", &Palette::field,
     {0xEFF1F4, 0x272B34, 0xF0F0F0, 0x222222, 0xF4EADF, 0x382E27, 0xFBEEF4, 0x34202B, 0xFFFFFF, 0x143E73}},
    {"line", &Palette::line,
     {0xDCDFE4, 0x333845, 0xD9D9D9, 0x303030, 0xE7D8C6, 0x46392F, 0xF0D5E1, 0x4A2F3D, 0x05131D, 0x6C6E68}},
    {"muted", &Palette::muted,
     {0x5F6675, 0x9AA1B0, 0x666666, 0x9A9A9A, 0x756557, 0xB9A796, 0x876172, 0xC39AAE, 0x666762, 0xA7ABAF}},
    {"ok", &Palette::ok,
     {0x1F6F4F, 0x74D0A2, 0x111111, 0xF2F2F2, 0x4B7056, 0x9CC8A7, 0x2E7958, 0x7FD3AC, 0x227640, 0xBBE90B}},
    {"warn", &Palette::warn,
     {0xA5441B, 0xF0A070, 0x111111, 0xF2F2F2, 0x955A1B, 0xE8B070, 0xB2471F, 0xFFAB80, 0xA15100, 0xFE8E20}},
};

QColor rgb(quint32 value)
{
    return QColor::fromRgb(value);
}

TEST(Palette, EveryColourHasItsLightAndDarkValue)
{
    const QList<PaletteID> ids = PaletteIDs::allCases();
    for (const ColorRow &row : colorTable) {
        for (int i = 0; i < ids.size(); ++i) {
            const Palette palette = Palette::named(ids[i]);
            const Color color = palette.*row.member;
            const std::string where =
                row.field + std::string(" of ") + PaletteIDs::rawValue(ids[i]).toStdString();
            EXPECT_EQ(color.resolved(AppearanceName::light), rgb(row.values[2 * i])) << where;
            EXPECT_EQ(color.resolved(AppearanceName::dark), rgb(row.values[2 * i + 1])) << where;
            EXPECT_EQ(color.resolved(AppearanceName::light).alpha(), 255) << where;
        }
    }
}

TEST(Palette, ShapesAndExtras)
{
    struct Row
    {
        PaletteID id;
        qreal radius, smallRadius;
        bool rounded;
        qreal borderWidth;
    };
    const Row rows[] = {
        {PaletteID::calamaio, 10, 7, false, 1},    {PaletteID::blackAndWhite, 8, 6, false, 1},
        {PaletteID::watercolour, 12, 8, false, 1}, {PaletteID::petalo, 18, 12, true, 1},
        {PaletteID::brick, 4, 3, false, 2},
    };
    for (const Row &row : rows) {
        const Palette p = Palette::named(row.id);
        const std::string name = PaletteIDs::rawValue(row.id).toStdString();
        EXPECT_EQ(p.id, row.id) << name;
        EXPECT_EQ(p.radius, row.radius) << name;
        EXPECT_EQ(p.smallRadius, row.smallRadius) << name;
        EXPECT_EQ(p.rounded, row.rounded) << name;
        EXPECT_EQ(p.borderWidth, row.borderWidth) << name;
        const bool isBrick = row.id == PaletteID::brick;
        EXPECT_EQ(p.headingColor.has_value(), isBrick) << name;
        EXPECT_EQ(p.switchColor.has_value(), isBrick) << name;
        EXPECT_EQ(p.switchKnobColor.has_value(), isBrick) << name;
        EXPECT_EQ(p.tiles.isEmpty(), !isBrick) << name;
    }

    const Palette brick = Palette::named(PaletteID::brick);
    EXPECT_EQ(brick.headingColor->resolved(AppearanceName::light), rgb(0x05131D));
    EXPECT_EQ(brick.headingColor->resolved(AppearanceName::dark), rgb(0xFFFFFF));
    EXPECT_EQ(brick.switchColor->resolved(AppearanceName::light), rgb(0xC91A09));
    EXPECT_EQ(brick.switchColor->resolved(AppearanceName::dark), rgb(0xEF5340));
    for (AppearanceName look : {AppearanceName::light, AppearanceName::dark})
        EXPECT_EQ(brick.switchKnobColor->resolved(look), QColor(Qt::white));
}

TEST(Palette, BrickTilesInOrderAndPickedModuloTheirCount)
{
    const quint32 fills[] = {0xC91A09, 0xF2CD37, 0x0055BF, 0x237841, 0xFE8A18,
                             0x36AEBF, 0xBBE90B, 0x923978, 0xFF698F, 0x078BC9};
    const bool whiteSymbol[] = {true, false, true, true, false, false, false, true, false, false};
    const QList<Palette::Tile> tiles = Palette::named(PaletteID::brick).tiles;
    ASSERT_EQ(tiles.size(), 10);
    for (int i = 0; i < 10; ++i) {
        for (AppearanceName look : {AppearanceName::light, AppearanceName::dark}) {
            EXPECT_EQ(tiles[i].fill.resolved(look), rgb(fills[i])) << i;
            EXPECT_EQ(tiles[i].symbol.resolved(look), rgb(whiteSymbol[i] ? 0xFFFFFF : 0x05131D)) << i;
        }
    }
    const Palette::Tile twelfth = tiles[12 % tiles.size()];
    EXPECT_EQ(twelfth.fill.resolved(AppearanceName::light), rgb(0x0055BF));
    EXPECT_EQ(twelfth.symbol, Color::white());
}

TEST(Color, NoLookToMatchDrawsTheLightValue)
{
    const Color ink = Palette::named(PaletteID::calamaio).ink;
    EXPECT_EQ(ink.resolved(std::nullopt), rgb(0x1F3F8A));
    EXPECT_EQ(Color::dynamic(0x1000000 | 0x123456, 0x654321).resolved(AppearanceName::light),
              rgb(0x123456));
}

TEST(Color, ResolvesAgainstTheApplicationsLookWhenDrawn)
{
    // Made once, drawn after each theme change: the colour itself follows.
    const Color ink = Palette::named(PaletteID::calamaio).ink;
    ApplicationAppearance::instance()->setForced(ApplicationAppearance::Forced::light);
    EXPECT_EQ(ink.resolved(), rgb(0x1F3F8A));
    ApplicationAppearance::instance()->setForced(ApplicationAppearance::Forced::dark);
    EXPECT_EQ(ink.resolved(), rgb(0x8EABFF));
    ApplicationAppearance::instance()->setForced(ApplicationAppearance::Forced::light);
    EXPECT_EQ(ink.resolved(), rgb(0x1F3F8A));
}

TEST(Palette, NamedMakesEqualFreshValues)
{
    for (PaletteID id : PaletteIDs::allCases())
        EXPECT_EQ(Palette::named(id), Palette::named(id));
    EXPECT_NE(Palette::named(PaletteID::calamaio), Palette::named(PaletteID::petalo));
}

} // namespace
