#pragma once

#include "Injection/InjectionPlan.h"

#include <chrono>

// The pace of an injection. Applications read synthetic keys and the clipboard at their own
// speed, and these pauses are what lets the slow ones keep up, so they are part of the
// behaviour. Tests run the very same steps on a table scaled down.
struct InjectionPauses {
    using milliseconds = std::chrono::milliseconds;

    milliseconds start{40};                 // before the first focus check
    milliseconds beforeQuiescenceCheck{120};
    milliseconds afterDelete{4};            // after each BackSpace
    milliseconds afterErasing{30};          // after the last BackSpace, before the snapshot
    milliseconds afterClipboardWrite{80};   // before the paste chord
    milliseconds aroundPasteKey{15};        // before the paste chord, and after it
    milliseconds afterTextSegment{120};
    milliseconds afterKeySegment{150};
    milliseconds beforeCursorMoves{120};
    milliseconds afterLeftArrow{3};
    milliseconds beforeTrailingKey{120};
    milliseconds afterModifierKey{10};      // before and after a key token with modifiers
    // The clipboard comes back no sooner than this after the paste, whatever the library's
    // restore delay says, and no later than the maximum: the delay comes from a file that
    // other programs and devices write.
    milliseconds minimumRestoreDelay{200};
    milliseconds maximumRestoreDelay{10000};
    // How long the user may still hold a modifier (left from typing the trigger) before the
    // first synthetic key: BackSpace with Control held erases a whole word. A key still down
    // before the keyboards are held is waited for as long.
    milliseconds heldModifiersLimit{500};
    // How long after the paste the target may take to fetch the text before the clipboard is
    // taken back anyway, and how often the queue looks in the meantime.
    milliseconds fetchLimit{2000};
    milliseconds fetchPoll{10};
    // How long after the paste the keyboards stay held for a target that is stopped or busy, or
    // cannot be asked whether it is, and has not fetched: keys the user typed meanwhile go in after
    // the text it will paste, not ahead of it. The wait counts as progress for the hold; Escape
    // ends it at once.
    milliseconds stalledTargetLimit{5000};

    // Every pause multiplied by `factor` (polls at least 1 ms apart).
    InjectionPauses scaled(double factor) const;
    // The pause a step of the plan names; none for Pause::none.
    milliseconds operator[](InjectionPlan::Pause pause) const;
};

