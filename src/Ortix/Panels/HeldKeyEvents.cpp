#include "Panels/HeldKeyEvents.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <xkbcommon/xkbcommon-keysyms.h>

namespace HeldKeyEvents {

int qtKey(quint32 keysym)
{
    switch (keysym) {
    case XKB_KEY_Return: return Qt::Key_Return;
    case XKB_KEY_KP_Enter: return Qt::Key_Enter;
    case XKB_KEY_Escape: return Qt::Key_Escape;
    case XKB_KEY_BackSpace: return Qt::Key_Backspace;
    case XKB_KEY_Tab: return Qt::Key_Tab;
    case XKB_KEY_ISO_Left_Tab: return Qt::Key_Backtab;
    case XKB_KEY_Delete: case XKB_KEY_KP_Delete: return Qt::Key_Delete;
    case XKB_KEY_Up: case XKB_KEY_KP_Up: return Qt::Key_Up;
    case XKB_KEY_Down: case XKB_KEY_KP_Down: return Qt::Key_Down;
    case XKB_KEY_Left: case XKB_KEY_KP_Left: return Qt::Key_Left;
    case XKB_KEY_Right: case XKB_KEY_KP_Right: return Qt::Key_Right;
    case XKB_KEY_Home: case XKB_KEY_KP_Home: return Qt::Key_Home;
    case XKB_KEY_End: case XKB_KEY_KP_End: return Qt::Key_End;
    case XKB_KEY_Page_Up: case XKB_KEY_KP_Page_Up: return Qt::Key_PageUp;
    case XKB_KEY_Page_Down: case XKB_KEY_KP_Page_Down: return Qt::Key_PageDown;
    default: break;
    }
    // Qt's codes for printable Latin-1 are the upper-case characters, as are the keysyms'.
    if (keysym >= XKB_KEY_space && keysym <= XKB_KEY_asciitilde)
        return QChar::toUpper(char32_t(keysym));
    return Qt::Key_unknown;
}

Qt::KeyboardModifiers qtModifiers(Platform::InputModifiers modifiers)
{
    Qt::KeyboardModifiers qt;
    if (modifiers.testFlag(Platform::InputModifier::shift))
        qt |= Qt::ShiftModifier;
    if (modifiers.testFlag(Platform::InputModifier::control))
        qt |= Qt::ControlModifier;
    if (modifiers.testFlag(Platform::InputModifier::alt))
        qt |= Qt::AltModifier;
    if (modifiers.testFlag(Platform::InputModifier::super))
        qt |= Qt::MetaModifier;
    if (modifiers.testFlag(Platform::InputModifier::altGr))
        qt |= Qt::GroupSwitchModifier;
    return qt;
}

void typeInto(QWidget *window, const Platform::HotKeyService::HeldKey &key)
{
    const int code = qtKey(key.keysym);
    // A release, or a key that neither types nor acts (a modifier on its own): the modifiers it
    // gave are in the keys pressed with it.
    if (!key.key.press || (code == Qt::Key_unknown && key.text.isEmpty()))
        return;
    const QPointer<QWidget> target = window->focusWidget() ? window->focusWidget() : window;
    const Qt::KeyboardModifiers modifiers = qtModifiers(key.modifiers);
    QKeyEvent press(QEvent::KeyPress, code, modifiers, key.text);
    QCoreApplication::sendEvent(target.data(), &press);
    if (!target)
        return;
    QKeyEvent release(QEvent::KeyRelease, code, modifiers, key.text);
    QCoreApplication::sendEvent(target.data(), &release);
}

} // namespace HeldKeyEvents
