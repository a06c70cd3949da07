#pragma once

#include <QString>
#include <QStringList>

#include <variant>

// One parsed piece of snippet content in the storage placeholder language.
// Each alternative is one kind of token; equality compares kind and payload.
struct MacroToken {
    struct Text { QString text; bool operator==(const Text &) const = default; };
    struct FillText { QString name; QString defaultValue; bool operator==(const FillText &) const = default; };
    struct FillArea { QString name; QString defaultValue; bool operator==(const FillArea &) const = default; };
    struct FillPopup {
        QString name;
        QStringList options;
        QString defaultValue;
        bool operator==(const FillPopup &) const = default;
    };
    struct FillPartStart { QString name; bool defaultOn = true; bool operator==(const FillPartStart &) const = default; };
    struct Snippet { QString abbreviation; bool operator==(const Snippet &) const = default; };
    struct Key { QString key; bool operator==(const Key &) const = default; };   // lower-cased key text
    struct Date { QString format; bool operator==(const Date &) const = default; };
    struct PercentDate { QString code; bool operator==(const PercentDate &) const = default; };
    struct DateShift { qint64 amount = 0; QString unit; bool operator==(const DateShift &) const = default; };
    struct FillPartEnd { bool operator==(const FillPartEnd &) const = default; };
    struct Clipboard { bool operator==(const Clipboard &) const = default; };
    struct Cursor { bool operator==(const Cursor &) const = default; };

    using Value = std::variant<Text, FillText, FillArea, FillPopup, FillPartStart, Snippet, Key, Date,
                               PercentDate, DateShift, FillPartEnd, Clipboard, Cursor>;
    Value value;

    template <typename T>
    MacroToken(T alternative) : value(std::move(alternative)) {}

    template <typename T>
    bool is() const { return std::holds_alternative<T>(value); }
    template <typename T>
    const T *as() const { return std::get_if<T>(&value); }

    bool operator==(const MacroToken &) const = default;
};

using MacroTokens = QList<MacroToken>;
