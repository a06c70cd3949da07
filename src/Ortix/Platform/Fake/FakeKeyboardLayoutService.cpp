#include "Platform/Fake/FakeKeyboardLayoutService.h"

namespace Platform {

int FakeKeyboardLayoutService::stateOf(KeyStroke::Modifiers modifiers)
{
    return (modifiers & (KeyStroke::Modifiers::shift | KeyStroke::Modifiers::option)).rawValue;
}

std::optional<QString> FakeKeyboardLayoutService::keyName(quint16 virtualKeyCode) const
{
    if (const auto it = m_names.constFind(virtualKeyCode); it != m_names.cend())
        return *it;
    return typedText(virtualKeyCode, {});
}

std::optional<QString> FakeKeyboardLayoutService::typedText(quint16 virtualKeyCode, KeyStroke::Modifiers modifiers) const
{
    if (const auto it = m_typed.constFind({virtualKeyCode, stateOf(modifiers)}); it != m_typed.cend())
        return *it;
    return std::nullopt;
}

void FakeKeyboardLayoutService::setTypedText(quint16 virtualKeyCode, KeyStroke::Modifiers modifiers, const QString &text)
{
    m_typed.insert({virtualKeyCode, stateOf(modifiers)}, text);
}

void FakeKeyboardLayoutService::setKeyName(quint16 virtualKeyCode, const QString &name)
{
    m_names.insert(virtualKeyCode, name);
}

} // namespace Platform
