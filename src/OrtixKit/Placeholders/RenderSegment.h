#pragma once

#include <QString>

#include <utility>
#include <variant>

// A run of rendered text or one key press, in the order the injector must deliver them.
struct RenderSegment {
    struct Text { QString text; bool operator==(const Text &) const = default; };
    struct Key { QString key; bool operator==(const Key &) const = default; };   // as written in the key token

    using Value = std::variant<Text, Key>;
    Value value;

    template <typename T>
    RenderSegment(T alternative) : value(std::move(alternative)) {}

    template <typename T>
    bool is() const { return std::holds_alternative<T>(value); }
    template <typename T>
    const T *as() const { return std::get_if<T>(&value); }

    bool operator==(const RenderSegment &) const = default;
};
