#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <QVariantList>

// The printf-style formats of the string tables, filled with the values a window hands over
// (group names, triggers, file names, counts). The values come from the user's library and from
// files on disk, so the formatter is written to survive anything:
//  - one pass over the format: an argument's own text is copied as it is and never read as a
//    format, so a group called "100%@" shows as typed;
//  - a placeholder whose argument is missing stays in the text exactly as written (never reads
//    past the list; a translation that asks for more than the caller gives shows its mistake);
//  - a value of the wrong kind prints its text ("%d" given a text prints the text).
//
// Placeholders: "%@" (any value as text) and "%d" (an integer; "%ld" and "%lld" are the same),
// each optionally positional, "%2$@", "%1$d", counted from 1; "%%" is one percent sign. Plain
// placeholders take the arguments in order, independently of the positional ones. Anything else
// after a "%" is not a placeholder and stays as written, the "%" included.
namespace StringFormat {

enum class Kind { Object, Integer };

// One placeholder of a format: which argument it shows (1 is the first) and of which kind.
struct Placeholder
{
    int argument = 0;
    Kind kind = Kind::Object;
    friend bool operator==(const Placeholder &, const Placeholder &) = default;
};

// `format` with its placeholders replaced by `arguments`, as described above. Integers are
// written in plain digits, as files and logs want them.
QString format(const QString &format, const QVariantList &arguments);

// The same, with integers written as `numbers` writes them ("1.387" in German), as the windows
// show counts to a reader.
QString format(const QString &format, const QVariantList &arguments, const QLocale &numbers);

// The placeholders of `format` in the order they appear; "%%" and text that is no placeholder
// are left out. Lets the string tables be checked against each other.
QList<Placeholder> placeholders(const QString &format);

} // namespace StringFormat
