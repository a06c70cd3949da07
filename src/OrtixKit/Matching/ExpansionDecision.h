#pragma once

#include <variant>

// The verdict on a pending expansion: go ahead, or stop because the user typed or clicked after
// the expansion was decided (erasing and pasting then would land in the wrong place).
struct ExpansionDecision {
    // Input arrived after the guard was armed; the time is on the input clock, in seconds.
    struct Abort { double inputArrivedAt = 0; bool operator==(const Abort &) const = default; };
    struct Proceed { bool operator==(const Proceed &) const = default; };

    using Value = std::variant<Abort, Proceed>;
    Value value;

    static ExpansionDecision abort(double inputArrivedAt) { return {Abort{inputArrivedAt}}; }
    static ExpansionDecision proceed() { return {Proceed{}}; }

    template <typename T>
    bool is() const { return std::holds_alternative<T>(value); }
    template <typename T>
    const T *as() const { return std::get_if<T>(&value); }

    bool operator==(const ExpansionDecision &) const = default;
};
