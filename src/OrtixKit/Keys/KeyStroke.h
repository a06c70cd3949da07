#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One key press with the modifier keys held around it. Its short text form ("⌘⇧v", "cmd+shift+v",
// "tab", "é#14") is the body of a key placeholder in snippet content, what the key recorder stores
// and what the injector turns back into key events. Key codes are the virtual key codes of the
// library file (ANSI positions), so that a library moves between machines unchanged.
struct KeyStroke {
    // A set of modifier keys over an integer raw value. Bits other than the four members are kept
    // in `rawValue` (and take part in equality) but have no symbol.
    struct Modifiers {
        int rawValue = 0;

        constexpr Modifiers() = default;
        constexpr explicit Modifiers(int raw) : rawValue(raw) {}

        static const Modifiers control;
        static const Modifiers option;
        static const Modifiers shift;
        static const Modifiers command;

        constexpr bool isEmpty() const { return rawValue == 0; }
        // True when every member of `other` is in this set.
        constexpr bool contains(Modifiers other) const { return (rawValue & other.rawValue) == other.rawValue; }
        constexpr void insert(Modifiers other) { rawValue |= other.rawValue; }
        constexpr void remove(Modifiers other) { rawValue &= ~other.rawValue; }

        constexpr Modifiers operator|(Modifiers other) const { return Modifiers(rawValue | other.rawValue); }
        constexpr Modifiers operator&(Modifiers other) const { return Modifiers(rawValue & other.rawValue); }
        constexpr Modifiers operator^(Modifiers other) const { return Modifiers(rawValue ^ other.rawValue); }
        constexpr Modifiers operator-(Modifiers other) const { return Modifiers(rawValue & ~other.rawValue); }
        constexpr Modifiers &operator|=(Modifiers other) { rawValue |= other.rawValue; return *this; }
        constexpr Modifiers &operator&=(Modifiers other) { rawValue &= other.rawValue; return *this; }
        constexpr Modifiers &operator^=(Modifiers other) { rawValue ^= other.rawValue; return *this; }
        constexpr Modifiers &operator-=(Modifiers other) { rawValue &= ~other.rawValue; return *this; }

        bool operator==(const Modifiers &) const = default;

        // "⌃", "⌥", "⇧", "⌘" of the members present, always in that order; "" for none.
        QString symbols() const;
    };

    // A key that has a name of its own; the first name is the one written back.
    struct NamedKey {
        QStringList names;
        quint16 keyCode = 0;
    };

    quint16 keyCode = 0;
    Modifiers modifiers;
    // A named key's first name ("tab"), a single lower-case character ("v"), or any text with the
    // key code after its last "#" ("é#14") for characters of other keyboard layouts.
    QString name;

    bool operator==(const KeyStroke &) const = default;

    // The modifier symbols followed by the name ("⌘⇧v"): what the key recorder writes.
    QString storageName() const;

    // The name without its "#" and key code ("é#14" gives "é"); a name whose only "#" is its first
    // character is shown whole.
    QString displayName() const;

    // Reads a key text; nothing when it names no key or holds an unknown modifier word.
    static std::optional<KeyStroke> parse(const QString &text);

    // The stroke of a recorded key-down. `characters` is what the key typed without modifiers;
    // named keys ignore it. Nothing for blank, control or format characters.
    static std::optional<KeyStroke> recorded(quint16 keyCode, Modifiers modifiers,
                                             const std::optional<QString> &characters);

    // The keys with names, in the order names are looked up and key codes recorded.
    static const QList<NamedKey> &namedKeys();

    // The single characters that the ANSI keys type without modifiers, with their key codes.
    static const QHash<QString, quint16> &characterKeys();
};

inline constexpr KeyStroke::Modifiers KeyStroke::Modifiers::control{1};
inline constexpr KeyStroke::Modifiers KeyStroke::Modifiers::option{2};
inline constexpr KeyStroke::Modifiers KeyStroke::Modifiers::shift{4};
inline constexpr KeyStroke::Modifiers KeyStroke::Modifiers::command{8};

size_t qHash(KeyStroke::Modifiers modifiers, size_t seed = 0) noexcept;
size_t qHash(const KeyStroke &stroke, size_t seed = 0) noexcept;
