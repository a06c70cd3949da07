#include "Keys/ModifierKeys.h"

#include <QtCore/qnamespace.h>

#include <gtest/gtest.h>

namespace {

TEST(ModifierKeys, ModifiersAndLockKeysButNoKeyThatTypesOrActs)
{
    const struct {
        int key;
        bool modifier;
    } cases[] = {
        {Qt::Key_Shift, true},       {Qt::Key_Control, true},     {Qt::Key_Alt, true},
        {Qt::Key_AltGr, true},       {Qt::Key_Meta, true},        {Qt::Key_Super_L, true},
        {Qt::Key_Super_R, true},     {Qt::Key_Hyper_L, true},     {Qt::Key_Hyper_R, true},
        {Qt::Key_Mode_switch, true}, {Qt::Key_CapsLock, true},    {Qt::Key_NumLock, true},
        {Qt::Key_ScrollLock, true},
        // Keys a shortcut or a form takes, and keys that only compose text.
        {Qt::Key_A, false},          {Qt::Key_Space, false},      {Qt::Key_Escape, false},
        {Qt::Key_Tab, false},        {Qt::Key_Return, false},     {Qt::Key_F14, false},
        {Qt::Key_Print, false},      {Qt::Key_Pause, false},      {Qt::Key_Menu, false},
        {Qt::Key_Multi_key, false},  {Qt::Key_Dead_Acute, false}, {Qt::Key_unknown, false},
        {0, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ModifierKeys::isModifierKey(c.key), c.modifier) << std::hex << c.key;
}

} // namespace
