#pragma once

#include <QString>
#include <QStringView>

// How much of a text quick add takes and how much of it the form lays out.
//
// Laying out one paragraph costs time that grows with the square of its length (100 KB on one
// line is a second, 1 MB a minute and a half), all of it on the main thread. So the form edits a
// text in full only while it is short and has no very long line; a longer text is shown as a
// bounded excerpt that cannot be edited, and Add stores the whole text. Beyond a cap the text is
// refused outright: a snippet that size is a mistake, and every save would carry it.
namespace QuickAddText {

// The most text quick add takes, in bytes of UTF-8.
inline constexpr int maximumMegabytes = 4;
inline constexpr qsizetype maximumBytes = qsizetype(maximumMegabytes) * 1024 * 1024;

// A text is edited in full up to this many UTF-16 units, with no line longer than the second:
// about a frame's work (16 ms) for the layout of either (bench_quickadd).
inline constexpr qsizetype editableLength = 100'000;
inline constexpr qsizetype longestEditableLine = 2'000;

// The most of a long text the form shows.
inline constexpr qsizetype excerptLength = 2'000;

// More than maximumBytes once encoded as UTF-8.
bool isTooLong(QStringView text);

// Short enough to lay out at once: within editableLength and no line past longestEditableLine.
bool isEditable(QStringView text);

// Within `length` UTF-16 units and no line longer than `longestLine`.
bool fitsLayout(QStringView text, qsizetype length, qsizetype longestLine);

// The beginning of `text`, at most excerptLength units and never half a surrogate pair.
QString excerpt(QStringView text);

} // namespace QuickAddText
