#pragma once

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <QTimeZone>

#include <optional>

// Dates in snippet content: the units of offsets and shifts, the grammars of a date body's offset
// ("+1d:dd/MM/yyyy"), of a date shift ("%@+1d") and of a percent date code ("%Y"), and formatting
// with Unicode (CLDR) date-format patterns in a locale and time zone.
//
// Every length and position counts user-perceived characters (grapheme clusters): a "d" carrying a
// combining mark is not the unit "d", and a "%" carrying one starts nothing.
//
// Naming: formatting a date body is stringForBody() and formatting a percent date code is
// stringForPercentDateCode(); both take a QString first, so one overloaded name could not tell
// them apart. Moving a date by an offset or a shift is adding().
namespace DateMacro {

// The calendar field an offset or shift moves.
enum class Component { Second, Minute, Hour, Day, Month, Year };

struct UnitComponent {
    Component component = Component::Day;
    qint64 multiplier = 1;
    bool operator==(const UnitComponent &) const = default;
};

// The field and multiplier of a unit character ("s", "m", "h"/"H", "d"/"D", "w"/"W", "M", "y"/"Y");
// case-sensitive, so "m" is minutes and "M" months. Anything else, or more than one character, is
// no unit.
std::optional<UnitComponent> component(QStringView unit);

// A date body split into its leading offset and the pattern after the ":".
struct Offset {
    qint64 amount = 0;
    QString unit;
    QString format;
    bool operator==(const Offset &) const = default;
};

// The offset of a date body such as "+1d:dd/MM/yyyy"; none when the body has no well-formed offset
// (then the whole body is a pattern).
std::optional<Offset> splitOffset(QStringView body);

// A date shift recognised at the start of a text.
struct ShiftMatch {
    qint64 amount = 0;
    QString unit;
    qsizetype consumed = 0;   // characters of the shift, "%" included
    bool operator==(const ShiftMatch &) const = default;
};

// The date shift ("%@", a sign, ASCII digits, a unit) at the start of `rest`, the content from a
// "%" onwards; what follows the unit is not looked at.
std::optional<ShiftMatch> percentDateShift(QStringView rest);

// A percent date code recognised at the start of a text.
struct CodeMatch {
    QString code;
    qsizetype consumed = 0;   // characters of the code, "%" included
    bool operator==(const CodeMatch &) const = default;
};

// The percent date code at the start of `rest`, the content from a "%" onwards. A "%" followed by
// two hexadecimal digits is never a code, so "%20"-style escapes stay text, and a code directly
// followed by an ASCII letter is none either.
std::optional<CodeMatch> percentDateCode(QStringView rest);

struct PercentDateCode {
    QString code;
    QString pattern;
    bool operator==(const PercentDateCode &) const = default;
};

// The percent date codes with their patterns, in the order in which they are matched.
const QList<PercentDateCode> &percentDateCodes();

// `date` moved by `amount` of `unit` on a gregorian calendar in `timeZone`, without wrapping: a day
// keeps the wall-clock time across a daylight-saving change, a month past the end of the next month
// lands on its last day. None when the unit is unknown, when amount times the unit's multiplier
// does not fit in 64 bits, or when the calendar cannot represent the result; callers then keep the
// date they had.
std::optional<QDateTime> adding(const QDateTime &date, qint64 amount, QStringView unit,
                                const QTimeZone &timeZone);

// `date` formatted with the Unicode date-format `pattern` in `locale` (and the calendar the locale
// implies) and `timeZone`. The pattern is not validated; an empty pattern gives the empty text.
QString formatted(const QDateTime &date, const QString &pattern, const QTimeZone &timeZone,
                  const QLocale &locale);

// The text of a date placeholder's body: `now`, moved by the body's offset when it has one, in the
// body's pattern (the whole body when there is no well-formed offset). An offset the calendar
// cannot apply leaves `now` as it is.
QString stringForBody(const QString &body, const QDateTime &now, const QTimeZone &timeZone,
                      const QLocale &locale);

// `date` formatted with the pattern of a percent date code; "%" + code for a code that is not one.
QString stringForPercentDateCode(const QString &code, const QDateTime &date, const QTimeZone &timeZone,
                                 const QLocale &locale);

} // namespace DateMacro
