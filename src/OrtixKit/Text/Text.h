#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

// The text rules every part of the core shares. Lengths, offsets and slices count user-perceived
// characters (extended grapheme clusters), never UTF-16 code units, so that an accented letter
// written with a combining mark or an emoji with modifiers is one character everywhere: in the
// typing buffer, in trigger lengths, cursor offsets and undo lengths. Go through these helpers
// instead of QString::size() whenever a count means "characters the user sees".
namespace Text {

// The grapheme clusters of `text`, in order.
QStringList graphemes(const QString &text);

// Number of grapheme clusters in `text`.
qsizetype length(const QString &text);

// The first `count` characters (all of them when `count` is larger).
QString left(const QString &text, qsizetype count);

// The last `count` characters (all of them when `count` is larger).
QString right(const QString &text, qsizetype count);

// `text` without its last `count` characters (empty when `count` is larger).
QString chopped(const QString &text, qsizetype count);

// Full Unicode lower-case mapping, the same whatever the user's locale ("İ" gives "i̇", "ẞ" gives
// "ß"); the result can have more code units than the input.
QString lower(const QString &text);

// Full Unicode upper-case mapping, independent of the locale ("ß" gives "SS").
QString upper(const QString &text);

// Canonical composition (NFC): canonically equivalent texts give the same code units.
QString canonical(const QString &text);

// True when the two texts are canonically equivalent; nothing else is folded (no case, no width).
bool canonicallyEqual(const QString &a, const QString &b);

// True for tab and the Unicode space separators (category Zs); line breaks are not horizontal.
bool isHorizontalSpace(char32_t codePoint);

// `text` without horizontal blanks at either end; line breaks are kept.
QString trimmed(const QString &text);

// The code-unit offsets at which the last `count` characters of `text` begin, in order, followed
// by text.size(); fewer when the text is shorter. Only the tail is examined, so the cost does not
// grow with the text's length: the typing buffer asks for a few characters after every key.
QList<qsizetype> tailBoundaries(const QString &text, qsizetype count);

// True when `text` begins with the characters of `prefix`: canonically equivalent forms are equal
// and a match must end between two characters ("e" does not start "e" + combining acute).
bool startsWith(const QString &text, const QString &prefix);

// True when the characters of `needle` occur in `text`, compared like startsWith().
bool contains(const QString &text, const QString &needle);

// startsWith() and contains() for texts that are canonical already (from canonical() or
// lowerCanonical()): they skip the normalisation, which matters when a whole library is scanned.
bool startsWithCanonical(const QString &text, const QString &prefix);
bool containsCanonical(const QString &text, const QString &needle);

// The lower-cased, canonically composed form of `text`: two texts are equal ignoring case
// exactly when these forms are equal, so they serve as keys and for case-blind comparisons.
QString lowerCanonical(const QString &text);

// Calls `visit` with each grapheme cluster of `text` in order until it returns false. Boundaries are
// found only as far as the scan goes, so a recogniser that looks at the first few characters of a
// long text pays for those alone.
void visitGraphemes(QStringView text, const std::function<bool(QStringView cluster)> &visit);

} // namespace Text
