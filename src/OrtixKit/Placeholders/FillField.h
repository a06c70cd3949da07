#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <variant>

// One field of a snippet's fill-in form. Fields with the same name share one value, so a form
// shows each named field once; `id` is the field's position in the form and the key of its value.
struct FillField {
    // Which control the form shows for the field.
    struct Kind {
        struct Popup { QStringList options; bool operator==(const Popup &) const = default; };
        struct Text { bool operator==(const Text &) const = default; };
        struct Area { bool operator==(const Area &) const = default; };
        struct Part { bool operator==(const Part &) const = default; };

        using Value = std::variant<Popup, Text, Area, Part>;
        Value value = Text{};

        Kind() = default;
        template <typename T>
        Kind(T alternative) : value(std::move(alternative)) {}

        template <typename T>
        bool is() const { return std::holds_alternative<T>(value); }
        template <typename T>
        const T *as() const { return std::get_if<T>(&value); }

        bool operator==(const Kind &) const = default;
    };

    int id = 0;
    QString name;           // possibly empty; unnamed fields never merge
    Kind kind;
    QString defaultValue;   // for a part "yes" or "no"

    bool operator==(const FillField &) const = default;
};
