#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

// A display text of snippet content for lists, the editor and the search palette. It reads no
// fill values, no clipboard and no other snippet: fields show their defaults or their names,
// nested snippets and the clipboard show as bracketed names, keys and cursor marks show nothing.
namespace MacroPreview {

QString render(const QString &content, const QDateTime &now, const QTimeZone &timeZone, const QLocale &locale);

// The characters of a content that a one-line preview is made from: more than any row shows, so a
// snippet of a megabyte costs a list or the palette no more than a short one.
inline constexpr qsizetype oneLineSourceLength = 400;

// render() of the head of `content` on one line: line breaks as blanks, no blanks at the ends.
QString oneLine(const QString &content, const QDateTime &now, const QTimeZone &timeZone, const QLocale &locale);

} // namespace MacroPreview
