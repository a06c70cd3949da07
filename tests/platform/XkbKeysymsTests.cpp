#include "Platform/X11/XkbKeysyms.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <gtest/gtest.h>

namespace {

TEST(XkbKeysyms, ModifierKeys)
{
    for (const xkb_keysym_t keysym : {XKB_KEY_Shift_L, XKB_KEY_Control_R, XKB_KEY_Caps_Lock, XKB_KEY_Alt_L, XKB_KEY_Super_R,
                                      XKB_KEY_ISO_Level3_Shift, XKB_KEY_ISO_Next_Group, XKB_KEY_Mode_switch, XKB_KEY_Num_Lock})
        EXPECT_TRUE(XkbKeysyms::isModifier(keysym)) << keysym;
    for (const xkb_keysym_t keysym : {XKB_KEY_a, XKB_KEY_Return, XKB_KEY_F1, XKB_KEY_dead_acute, XKB_KEY_Menu, XKB_KEY_NoSymbol})
        EXPECT_FALSE(XkbKeysyms::isModifier(keysym)) << keysym;
}

TEST(XkbKeysyms, DeadKeysShowTheirAccentAndTypeNothing)
{
    EXPECT_TRUE(XkbKeysyms::isDeadKey(XKB_KEY_dead_circumflex));
    EXPECT_TRUE(XkbKeysyms::isDeadKey(XKB_KEY_dead_greek));
    EXPECT_FALSE(XkbKeysyms::isDeadKey(XKB_KEY_asciicircum));
    EXPECT_EQ(XkbKeysyms::deadKeyAccent(XKB_KEY_dead_circumflex), QStringLiteral("^"));
    EXPECT_EQ(XkbKeysyms::deadKeyAccent(XKB_KEY_dead_acute), QStringLiteral("´"));
    EXPECT_FALSE(XkbKeysyms::deadKeyAccent(XKB_KEY_a));
}

TEST(XkbKeysyms, TruncationKeepsSurrogatePairsWhole)
{
    const QString emoji = QStringLiteral("1234567😀");  // eight code units would split the pair
    EXPECT_EQ(XkbKeysyms::truncated(emoji, 8), QStringLiteral("1234567"));
    EXPECT_EQ(XkbKeysyms::truncated(QStringLiteral("123456😀"), 8), QStringLiteral("123456😀"));
    EXPECT_EQ(XkbKeysyms::truncated(QStringLiteral("abcdefghij"), 8), QStringLiteral("abcdefgh"));
    EXPECT_EQ(XkbKeysyms::truncated(QStringLiteral("é"), 8), QStringLiteral("é"));
}

TEST(XkbKeysyms, ControlTextShowsNothing)
{
    EXPECT_TRUE(XkbKeysyms::isControlText(QStringLiteral("\r")));
    EXPECT_TRUE(XkbKeysyms::isControlText(QStringLiteral("\x7f")));
    EXPECT_FALSE(XkbKeysyms::isControlText(QStringLiteral("a")));
    EXPECT_FALSE(XkbKeysyms::isControlText(QStringLiteral(" ")));
}

} // namespace
