#pragma once

#include "Keys/KeyboardPrefixTable.h"
#include "Keys/KeyboardReach.h"

#include <QString>

#include <optional>

// Chooses the trigger prefix of a new library from the shipped table and from what the current
// keyboard layout can type without reaching for AltGr.
namespace DefaultPrefix {

// Which rule produced the prefix; its raw value goes into the log and the self-check line.
enum class Source { table, candidate, shiftedCandidate, backslash, pair, fallback };

QString rawValue(Source source);
// Exactly one of the six raw values ("table", ..., "fallback"), case-sensitive, or nothing.
std::optional<Source> sourceFromRawValue(const QString &rawValue);

struct Choice {
    QString prefix;
    Source source = Source::fallback;

    bool operator==(const Choice &) const = default;
};

// The first rule that applies: the layout's table entry (the JIS entry on a JIS keyboard) when
// every character of it can be typed with at most Shift; the first candidate on a plain key; the
// first candidate on a shifted key; a backslash on any level; the first last-resort pair whose
// characters can all be typed with at most Shift; a backslash regardless. Never fails.
Choice choose(const KeyboardReach &reach, const KeyboardPrefixTable &table);

} // namespace DefaultPrefix
