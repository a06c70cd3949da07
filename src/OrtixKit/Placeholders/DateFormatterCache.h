#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <memory>

#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

// Making an ICU date formatter loads the locale's symbols and compiles the pattern, which costs far
// more than formatting one date; a snippet full of dates would pay that for every one of them. The
// formatters and time zones are therefore kept per thread (ICU formatters are not shared across
// threads), one per (pattern, locale, time zone), and handed out again on the next use.
namespace DateFormatterCache {

// The formatter for `pattern` in `locale` with `timeZone`'s rules in force at `at`; null when ICU
// refuses the pattern. It stays owned by the cache and is valid until the next call on this thread.
icu::SimpleDateFormat *formatter(const QString &pattern, const QLocale &locale, const QTimeZone &timeZone,
                                 const QDateTime &at);

// A new ICU time zone for `timeZone` as in force at `at`: the IANA zone of that name, or for a zone
// ICU does not know by name (Qt's fixed offsets such as "UTC+01"), a fixed one of its offset at `at`;
// GMT for an invalid zone.
std::unique_ptr<icu::TimeZone> timeZone(const QTimeZone &timeZone, const QDateTime &at);

} // namespace DateFormatterCache
