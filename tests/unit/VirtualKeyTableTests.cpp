#include "Keys/KeyStroke.h"
#include "Keys/VirtualKeyTable.h"

#include <QSet>

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>

namespace {

struct XkbDeleter {
    void operator()(xkb_context *context) const { xkb_context_unref(context); }
    void operator()(xkb_keymap *keymap) const { xkb_keymap_unref(keymap); }
    void operator()(xkb_state *state) const { xkb_state_unref(state); }
};

// The US keymap the way an X server with the evdev rules builds it.
class UsKeymap {
public:
    UsKeymap()
        : m_context(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES))
    {
        const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
        m_keymap.reset(xkb_keymap_new_from_names(m_context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
        if (m_keymap)
            m_state.reset(xkb_state_new(m_keymap.get()));
    }

    bool isValid() const { return m_state != nullptr; }

    // The keysym name the key at this virtual key code has without modifiers.
    QString keysymName(quint16 virtualKeyCode) const
    {
        const std::optional<quint8> keycode = VirtualKeyTable::xKeycode(virtualKeyCode);
        if (!keycode)
            return {};
        char name[64] = {};
        xkb_keysym_get_name(xkb_state_key_get_one_sym(m_state.get(), *keycode), name, sizeof name);
        return QString::fromLatin1(name);
    }

    QString typed(quint16 virtualKeyCode) const
    {
        const std::optional<quint8> keycode = VirtualKeyTable::xKeycode(virtualKeyCode);
        if (!keycode)
            return {};
        char text[16] = {};
        xkb_state_key_get_utf8(m_state.get(), *keycode, text, sizeof text);
        return QString::fromUtf8(text);
    }

private:
    std::unique_ptr<xkb_context, XkbDeleter> m_context;
    std::unique_ptr<xkb_keymap, XkbDeleter> m_keymap;
    std::unique_ptr<xkb_state, XkbDeleter> m_state;
};

TEST(VirtualKeyTable, CharacterKeysTypeTheirCharacterOnTheUsLayout)
{
    const UsKeymap us;
    ASSERT_TRUE(us.isValid());
    const QHash<QString, quint16> &keys = KeyStroke::characterKeys();
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        EXPECT_EQ(us.typed(it.value()), it.key()) << it.value();
}

TEST(VirtualKeyTable, NamedAndModifierKeysAreTheKeysOfTheirName)
{
    const UsKeymap us;
    ASSERT_TRUE(us.isValid());
    const QList<std::pair<quint16, const char *>> cases{
        {36, "Return"}, {48, "Tab"}, {49, "space"}, {51, "BackSpace"}, {53, "Escape"},
        {117, "Delete"}, {115, "Home"}, {119, "End"}, {116, "Prior"}, {121, "Next"},
        {123, "Left"}, {124, "Right"}, {125, "Down"}, {126, "Up"}, {76, "KP_Enter"},
        {122, "F1"}, {120, "F2"}, {99, "F3"}, {118, "F4"}, {96, "F5"}, {97, "F6"},
        {98, "F7"}, {100, "F8"}, {101, "F9"}, {109, "F10"}, {103, "F11"}, {111, "F12"},
        {VirtualKeyTable::command, "Super_L"}, {VirtualKeyTable::shift, "Shift_L"},
        {VirtualKeyTable::option, "Alt_L"}, {VirtualKeyTable::control, "Control_L"},
        {57, "Caps_Lock"}, {60, "Shift_R"}, {62, "Control_R"}, {54, "Super_R"},
        {82, "KP_Insert"}, {75, "KP_Divide"}, {67, "KP_Multiply"}, {78, "KP_Subtract"}, {69, "KP_Add"},
    };
    for (const auto &[code, name] : cases)
        EXPECT_EQ(us.keysymName(code), QLatin1String(name)) << code;
}

TEST(VirtualKeyTable, EveryMappedCodeReadsBackAsItself)
{
    QSet<quint16> evdevCodes;
    int mapped = 0;
    for (int code = 0; code <= 127; ++code) {
        const std::optional<quint16> evdev = VirtualKeyTable::evdevCode(quint16(code));
        if (!evdev)
            continue;
        ++mapped;
        EXPECT_FALSE(evdevCodes.contains(*evdev)) << "two codes share evdev " << *evdev;
        evdevCodes.insert(*evdev);
        EXPECT_EQ(VirtualKeyTable::virtualKeyCode(*evdev), quint16(code)) << code;
        EXPECT_EQ(VirtualKeyTable::virtualKeyCodeOfXKeycode(*evdev + 8u), quint16(code)) << code;
    }
    // Every key of the library's key names and character keys has a key here.
    for (const KeyStroke::NamedKey &key : KeyStroke::namedKeys())
        EXPECT_TRUE(VirtualKeyTable::evdevCode(key.keyCode)) << key.keyCode;
    EXPECT_GT(mapped, 100);
}

TEST(VirtualKeyTable, KeysWithoutACounterpart)
{
    // The Fn key and unused codes have no key; keys the other platform lacks read as nothing,
    // except the three that sit where its F13 to F15 are.
    EXPECT_FALSE(VirtualKeyTable::evdevCode(63));
    EXPECT_FALSE(VirtualKeyTable::evdevCode(52));
    EXPECT_FALSE(VirtualKeyTable::evdevCode(200));
    EXPECT_FALSE(VirtualKeyTable::virtualKeyCode(0));
    EXPECT_FALSE(VirtualKeyTable::virtualKeyCode(240));
    EXPECT_EQ(VirtualKeyTable::virtualKeyCode(99), quint16(105));
    EXPECT_EQ(VirtualKeyTable::virtualKeyCode(70), quint16(107));
    EXPECT_EQ(VirtualKeyTable::virtualKeyCode(119), quint16(113));
    EXPECT_EQ(VirtualKeyTable::evdevCode(105), quint16(183));
    // X keycodes start at 8 and stop at 255.
    EXPECT_FALSE(VirtualKeyTable::virtualKeyCodeOfXKeycode(7));
    EXPECT_FALSE(VirtualKeyTable::virtualKeyCodeOfXKeycode(0x10008));
    EXPECT_EQ(VirtualKeyTable::xKeycode(0), quint8(38));
}

} // namespace
