#include "Expansion/HotkeyFormatter.h"

#include "Platform/HotKeyService.h"
#include "Platform/KeyboardLayoutService.h"
#include "Text/Text.h"

#include <QCoreApplication>
#include <QKeyCombination>

#include <limits>

namespace HotkeyFormatter {

namespace {

struct NamedKey {
    quint32 keyCode;
    Qt::Key key;
};

// Looked up before the layout: keys that print nothing, or whose symbol would be a blank.
constexpr NamedKey namedKeys[] = {
    {36, Qt::Key_Return},    {48, Qt::Key_Tab},   {49, Qt::Key_Space},  {51, Qt::Key_Backspace},
    {53, Qt::Key_Escape},    {122, Qt::Key_F1},   {120, Qt::Key_F2},    {99, Qt::Key_F3},
    {118, Qt::Key_F4},       {96, Qt::Key_F5},    {97, Qt::Key_F6},     {98, Qt::Key_F7},
    {100, Qt::Key_F8},       {101, Qt::Key_F9},   {109, Qt::Key_F10},   {103, Qt::Key_F11},
    {111, Qt::Key_F12},      {123, Qt::Key_Left}, {124, Qt::Key_Right}, {126, Qt::Key_Up},
    {125, Qt::Key_Down},     {117, Qt::Key_Delete}, {115, Qt::Key_Home}, {119, Qt::Key_End},
    {116, Qt::Key_PageUp},   {121, Qt::Key_PageDown},
};

std::optional<Qt::Key> namedKey(quint32 keyCode)
{
    for (const NamedKey &entry : namedKeys) {
        if (entry.keyCode == keyCode)
            return entry.key;
    }
    return std::nullopt;
}

QString qtKeyName(Qt::Key key, QKeySequence::SequenceFormat format)
{
    return QKeySequence(key).toString(format);
}

// Qt's words for the modifiers, in the order they are written. Qt calls the Super key "Meta";
// the key's cap and the desktops call it Super, in every language.
QStringList modifierWords(Qt::KeyboardModifiers modifiers, QKeySequence::SequenceFormat format)
{
    const bool native = format == QKeySequence::NativeText;
    const auto word = [native](const char *text) {
        return native ? QCoreApplication::translate("QShortcut", text) : QString::fromLatin1(text);
    };
    QStringList words;
    if (modifiers & Qt::ControlModifier)
        words.append(word("Ctrl"));
    if (modifiers & Qt::AltModifier)
        words.append(word("Alt"));
    if (modifiers & Qt::ShiftModifier)
        words.append(word("Shift"));
    if (modifiers & Qt::MetaModifier)
        words.append(QStringLiteral("Super"));
    return words;
}

QString joined(Qt::KeyboardModifiers modifiers, const QString &keyText, QKeySequence::SequenceFormat format)
{
    QStringList words = modifierWords(modifiers, format);
    words.append(keyText);
    return words.join(u'+');
}

Qt::KeyboardModifiers qtModifiers(quint32 mask)
{
    Qt::KeyboardModifiers modifiers;
    if (mask & Platform::HotKeyMask::control)
        modifiers |= Qt::ControlModifier;
    if (mask & Platform::HotKeyMask::option)
        modifiers |= Qt::AltModifier;
    if (mask & Platform::HotKeyMask::shift)
        modifiers |= Qt::ShiftModifier;
    if (mask & Platform::HotKeyMask::command)
        modifiers |= Qt::MetaModifier;
    return modifiers;
}

} // namespace

QString keyName(quint32 keyCode, const Platform::KeyboardLayoutService &layout, QKeySequence::SequenceFormat format)
{
    if (const std::optional<Qt::Key> key = namedKey(keyCode))
        return qtKeyName(*key, format);
    if (keyCode <= std::numeric_limits<quint16>::max()) {
        const std::optional<QString> name = layout.keyName(static_cast<quint16>(keyCode));
        if (name && !name->isEmpty())
            return Text::upper(*name);
    }
    return QStringLiteral("key") + QString::number(keyCode);
}

QString description(quint32 keyCode, quint32 modifiers, const Platform::KeyboardLayoutService &layout,
                    QKeySequence::SequenceFormat format)
{
    if (keyCode == 0 && modifiers == 0)
        return QString::fromUtf16(noHotKey);
    return chord(modifiers, keyName(keyCode, layout, format), format);
}

QString chord(quint32 modifiers, const QString &keyText, QKeySequence::SequenceFormat format)
{
    return joined(qtModifiers(modifiers), keyText, format);
}

QString keySequenceText(const QKeySequence &keys, QKeySequence::SequenceFormat format)
{
    QStringList combinations;
    for (int i = 0; i < keys.count(); ++i) {
        const QKeyCombination combination = keys[i];
        combinations.append(joined(combination.keyboardModifiers(), qtKeyName(combination.key(), format), format));
    }
    return combinations.join(QStringLiteral(", "));
}

quint32 modifierMask(Qt::KeyboardModifiers modifiers)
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
