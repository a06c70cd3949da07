#pragma once

#include <QString>

// How many BackSpace presses erase a text in a given kind of text widget. X11 toolkits disagree
// on what one BackSpace deletes when a character is made of several code points (a letter with a
// combining accent, an emoji with a skin tone, a flag):
// - Tk and Qt delete one code point per press, so "e" + U+0301 takes two;
// - GTK deletes the whole character, except in scripts where it deletes the last code point of
//   the decomposed character (a Devanagari consonant with its vowel sign takes two).
namespace BackspaceCount {

enum class Unit {
    codePoint,  // Tk, Qt and whatever is not known to be GTK
    gtk,
};

int of(const QString &text, Unit unit);

} // namespace BackspaceCount
