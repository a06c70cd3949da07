#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Undo by Backspace: right after an expansion, one Backspace puts the typed trigger back.
namespace ExpansionUndo {

// Longer insertions are not offered for undo: erasing them key by key takes too long and is more
// likely to run into the user's next keys. Counted in characters (grapheme clusters).
inline constexpr int maxUndoLength = 400;

struct Plan {
    int backspaces = 0;     // characters to erase
    QString restore;        // text to type back: the trigger as typed and its terminator

    bool operator==(const Plan &) const = default;
};

// A plan only when the caret was left at the end of a non-empty insertion of at most
// `maxUndoLength` characters, no keys were pressed after the text and the caller did not set
// `fromPhysicalLayout`. The Backspace that asks for the undo reaches the application and erases
// the last inserted character itself, so the plan erases one character fewer.
std::optional<Plan> plan(const QString &inserted, const QString &typed, const QString &terminator,
                         int cursorOffsetFromEnd, const QStringList &trailingKeys, bool fromPhysicalLayout);

} // namespace ExpansionUndo
