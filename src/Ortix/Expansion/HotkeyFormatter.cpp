#include "Expansion/HotkeyFormatter.h"

#include "Platform/HotKeyService.h"
#include "Platform/KeyboardLayoutService.h"
#include "Text/Text.h"

#include <QCoreApplication>

#include <limits>

namespace HotkeyFormatter {

namespace {

struct KeyGlyph {
    quint32 keyCode;
    const char16_t *text;
};

// Looked up before the layout: keys that print nothing, or whose symbol would be a blank.
constexpr KeyGlyph keyGlyphs[] = {
    {36, u"\u21A9"},  // Return
    {48, u"\u21E5"},  // Tab
    {49, u"\u2423"},  // Space
    {51, u"\u232B"},  // Backspace
    {53, u"\u238B"},  // Escape
    {122, u"F1"}, {120, u"F2"}, {99, u"F3"},  {118, u"F4"},  {96, u"F5"},   {97, u"F6"},
    {98, u"F7"},  {100, u"F8"}, {101, u"F9"}, {109, u"F10"}, {103, u"F11"}, {111, u"F12"},
    {123, u"\u2190"},  // Left
    {124, u"\u2192"},  // Right
    {126, u"\u2191"},  // Up
    {125, u"\u2193"},  // Down
};

struct ModifierGlyph {
    quint32 mask;
    char16_t glyph;
};

constexpr ModifierGlyph modifierGlyphs[] = {
    {Platform::HotKeyMask::control, u'\u2303'},
    {Platform::HotKeyMask::option, u'\u2325'},
    {Platform::HotKeyMask::shift, u'\u21E7'},
    {Platform::HotKeyMask::command, u'\u2318'},
};

} // namespace

QString keyName(quint32 keyCode, const Platform::KeyboardLayoutService &layout)
{
    for (const KeyGlyph &entry : keyGlyphs) {
        if (entry.keyCode == keyCode)
            return QString::fromUtf16(entry.text);
    }
    if (keyCode <= std::numeric_limits<quint16>::max()) {
        const std::optional<QString> name = layout.keyName(static_cast<quint16>(keyCode));
        if (name && !name->isEmpty())
            return Text::upper(*name);
    }
    return QStringLiteral("key") + QString::number(keyCode);
}

QString description(quint32 keyCode, quint32 modifiers, const Platform::KeyboardLayoutService &layout)
{
    if (keyCode == 0 && modifiers == 0)
        return QString::fromUtf16(noHotKey);
    QString text;
    for (const ModifierGlyph &entry : modifierGlyphs) {
        if (modifiers & entry.mask)
            text += QChar(entry.glyph);
    }
    return text + keyName(keyCode, layout);
}

QString keySequenceText(const QKeySequence &keys)
{
    QString text = keys.toString(QKeySequence::NativeText);
    // Qt names the modifier by the translation it loaded for its own "Meta"; the key's cap and
    // the desktop call it Super.
    const QString meta = QCoreApplication::translate("QShortcut", "Meta") + u'+';
    text.replace(meta, QStringLiteral("Super+"));
    return text;
}

quint32 carbonModifiers(Qt::KeyboardModifiers modifiers)
{
    quint32 mask = 0;
    if (modifiers & Qt::MetaModifier)
        mask |= Platform::HotKeyMask::command;
    if (modifiers & Qt::AltModifier)
        mask |= Platform::HotKeyMask::option;
    if (modifiers & Qt::ControlModifier)
        mask |= Platform::HotKeyMask::control;
    if (modifiers & Qt::ShiftModifier)
        mask |= Platform::HotKeyMask::shift;
    return mask;
}

} // namespace HotkeyFormatter
