#pragma once

#include "Platform/FrontApplication.h"

#include <QList>
#include <QtGlobal>

// The key a window pastes with as its program comes installed, and the selection that key reads.
// A paste chord the target does not bind is worse than none: a terminal turns Control+V into the
// control character ^V, which the shell then takes as "insert the next key literally".
// Quick add's copy goes by the same table (see SelectionCopier): the paste chord's modifiers with C,
// and no chord at all where pasting reads PRIMARY, as selecting is the copy there.
struct PasteKey {
    enum class Selection { clipboard, primary };

    QList<quint16> modifiers;  // virtual key codes, pressed in this order
    quint16 key = 0;           // virtual key code
    Selection selection = Selection::clipboard;
    // The target asks before pasting a text with control characters in it (urxvt's confirm-paste
    // extension, loaded out of the box): such text goes in as runs with keys between (InjectionPlan).
    bool asksBeforeControlCharacters = false;

    // Control+V in ordinary windows; Control+Shift+V in the terminal emulators that bind it (the
    // VTE- and Qt-based ones and most newer ones); Shift+Insert with the PRIMARY selection in
    // xterm and the rxvt family, whose only clipboard key out of the box is that one.
    static PasteKey forApplication(const Platform::FrontApplication &application);

    bool operator==(const PasteKey &) const = default;
};
