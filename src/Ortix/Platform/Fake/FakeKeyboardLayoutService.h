#pragma once

#include "Platform/KeyboardLayoutService.h"

#include <QHash>

namespace Platform {

// For tests: a layout made of the keys the test describes.
class FakeKeyboardLayoutService final : public KeyboardLayoutService {
public:
    std::optional<QString> layoutID() const override { return m_layoutID; }
    bool isJIS() const override { return m_jis; }
    std::optional<QString> keyName(quint16 virtualKeyCode) const override;
    std::optional<QString> typedText(quint16 virtualKeyCode, KeyStroke::Modifiers modifiers) const override;

    void setLayoutID(const std::optional<QString> &layoutID) { m_layoutID = layoutID; }
    void setJIS(bool jis) { m_jis = jis; }
    // What the key types with these modifiers (shift and option count); the plain text is also the
    // key's name. Keys and states never set type nothing.
    void setTypedText(quint16 virtualKeyCode, KeyStroke::Modifiers modifiers, const QString &text);
    void setKeyName(quint16 virtualKeyCode, const QString &name);

private:
    static int stateOf(KeyStroke::Modifiers modifiers);

    std::optional<QString> m_layoutID = QStringLiteral("us");
    bool m_jis = false;
    QHash<QPair<quint16, int>, QString> m_typed;
    QHash<quint16, QString> m_names;
};

} // namespace Platform
