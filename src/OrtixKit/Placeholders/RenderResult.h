#pragma once

#include "Placeholders/RenderSegment.h"

#include <QList>
#include <QString>
#include <QStringList>

// A rendered snippet: what is typed, where the cursor ends and which keys are pressed.
struct RenderResult {
    QString text;                      // the whole rendered text
    qsizetype cursorOffsetFromEnd = 0; // characters of `text` after the last cursor mark; 0 without one
    QStringList trailingKeys;          // keys rendered after the last non-empty piece of text
    QList<RenderSegment> segments;     // never an empty text run, never two text runs in a row

    // True when a key press comes before the last run of text, so typing the text and then pressing
    // the trailing keys would put the keys in the wrong place: the text must go in segment by segment.
    bool hasInlineKeys() const;

    bool operator==(const RenderResult &) const = default;
};
