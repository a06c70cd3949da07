#include "Placeholders/DateMacro.h"

#include "Placeholders/DateFormatterCache.h"
#include "Text/Text.h"

#include <QtNumeric>

#include <algorithm>
#include <limits>
#include <memory>

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/simpletz.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/ucal.h>
#include <unicode/unistr.h>

namespace {

// The calendar's arithmetic counts days in 32 bits and overflows a little past the year 5.88
// million, while the instants it can hold end near the year 5.83 million (either way). A target
// year beyond this bound can never be represented, and rejecting it first keeps the calendar away
// from that overflow.
constexpr qint64 farthestCalendarYear = 5'850'000;

constexpr qint64 millisecondsPerSecond = 1000;
constexpr qint64 millisecondsPerMinute = 60 * millisecondsPerSecond;
constexpr qint64 millisecondsPerHour = 60 * millisecondsPerMinute;

// Recognisers read the text one grapheme cluster at a time and stop as soon as they can decide.
QList<QStringView> leadingGraphemes(QStringView text, qsizetype count)
{
    QList<QStringView> out;
    if (count <= 0)
        return out;
    Text::visitGraphemes(text, [&](QStringView cluster) {
        out.append(cluster);
        return out.size() < count;
    });
    return out;
}

bool isAsciiDigit(QStringView cluster)
{
    return cluster.size() == 1 && cluster.front() >= u'0' && cluster.front() <= u'9';
}

bool isAsciiLetter(QStringView cluster)
{
    if (cluster.size() != 1)
        return false;
    const char16_t c = cluster.front().unicode();
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool isHexDigit(QStringView cluster)
{
    if (cluster.size() != 1)
        return false;
    const char16_t c = cluster.front().unicode();
    const auto in = [c](char16_t first, char16_t last) { return c >= first && c <= last; };
    // The fullwidth forms count too: a "%" followed by them is as much an escape as the ASCII ones.
    return in(u'0', u'9') || in(u'a', u'f') || in(u'A', u'F')
        || in(u'\uFF10', u'\uFF19') || in(u'\uFF21', u'\uFF26') || in(u'\uFF41', u'\uFF46');
}

bool isSign(QStringView cluster)
{
    return cluster == u"+" || cluster == u"-";
}

// A sign, a run of ASCII digits and a known unit at the start of `text`. Returns the amount, the
// unit and how many clusters they take; the run must read as a signed 64-bit integer.
struct SignedAmount {
    qint64 amount = 0;
    QString unit;
    qsizetype clusters = 0;
};

std::optional<SignedAmount> signedAmountWithUnit(QStringView text)
{
    bool negative = false;
    QString digits;
    QString unit;
    qsizetype clusters = 0;
    bool failed = false;
    Text::visitGraphemes(text, [&](QStringView cluster) {
        ++clusters;
        if (clusters == 1) {
            failed = !isSign(cluster);
            negative = cluster == u"-";
            return !failed;
        }
        if (isAsciiDigit(cluster)) {
            digits.append(cluster);
            return true;
        }
        unit = cluster.toString();
        return false;
    });
    if (failed || digits.isEmpty() || unit.isEmpty() || !DateMacro::component(unit))
        return std::nullopt;
    bool ok = false;
    const qint64 magnitude = digits.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return SignedAmount{negative ? -magnitude : magnitude, unit, clusters};
}

QString fromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// Moves the calendar by `amount` days in steps the calendar's 32-bit interface accepts; a day keeps
// the wall-clock time, so the steps are not plain millisecond sums.
bool addDays(icu::Calendar &calendar, qint64 amount)
{
    // The calendar spans fewer days than two full steps, so a larger amount can never fit.
    constexpr qint64 step = std::numeric_limits<int32_t>::max();
    if (amount > 2 * step || amount < -2 * step)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    while (amount != 0 && U_SUCCESS(status)) {
        const qint64 part = std::clamp(amount, -step, step);
        calendar.add(UCAL_DATE, static_cast<int32_t>(part), status);
        amount -= part;
    }
    return U_SUCCESS(status);
}

bool addMonths(icu::Calendar &calendar, qint64 months)
{
    UErrorCode status = U_ZERO_ERROR;
    const qint64 year = calendar.get(UCAL_EXTENDED_YEAR, status);
    const qint64 month = calendar.get(UCAL_MONTH, status);
    if (U_FAILURE(status) || months > 12 * 2 * farthestCalendarYear || months < -12 * 2 * farthestCalendarYear)
        return false;
    const qint64 monthsFromYearZero = year * 12 + month + months;
    const qint64 targetYear = monthsFromYearZero >= 0 ? monthsFromYearZero / 12 : (monthsFromYearZero - 11) / 12;
    if (targetYear > farthestCalendarYear || targetYear < -farthestCalendarYear)
        return false;
    calendar.add(UCAL_MONTH, static_cast<int32_t>(months), status);
    return U_SUCCESS(status);
}

bool addYears(icu::Calendar &calendar, qint64 years)
{
    UErrorCode status = U_ZERO_ERROR;
    const qint64 year = calendar.get(UCAL_EXTENDED_YEAR, status);
    if (U_FAILURE(status) || years > 2 * farthestCalendarYear || years < -2 * farthestCalendarYear
        || year + years > farthestCalendarYear || year + years < -farthestCalendarYear)
        return false;
    // Extended years run forwards through both eras, unlike the era-relative year field.
    calendar.add(UCAL_EXTENDED_YEAR, static_cast<int32_t>(years), status);
    return U_SUCCESS(status);
}

bool addMilliseconds(icu::Calendar &calendar, qint64 since, qint64 count, qint64 unit)
{
    qint64 delta = 0;
    qint64 target = 0;
    if (qMulOverflow(count, unit, &delta) || qAddOverflow(since, delta, &target))
        return false;
    UErrorCode status = U_ZERO_ERROR;
    // The calendar is strict, so an instant beyond its range is refused rather than pinned.
    calendar.setTime(static_cast<UDate>(target), status);
    return U_SUCCESS(status);
}

} // namespace

namespace DateMacro {

std::optional<UnitComponent> component(QStringView unit)
{
    if (unit.size() != 1)
        return std::nullopt;
    switch (unit.front().unicode()) {
    case u's': return UnitComponent{Component::Second, 1};
    case u'm': return UnitComponent{Component::Minute, 1};
    case u'h': case u'H': return UnitComponent{Component::Hour, 1};
    case u'd': case u'D': return UnitComponent{Component::Day, 1};
    case u'w': case u'W': return UnitComponent{Component::Day, 7};
    case u'M': return UnitComponent{Component::Month, 1};
    case u'y': case u'Y': return UnitComponent{Component::Year, 1};
    default: return std::nullopt;
    }
}

std::optional<Offset> splitOffset(QStringView body)
{
    const std::optional<SignedAmount> head = signedAmountWithUnit(body);
    if (!head)
        return std::nullopt;
    // The cluster after the unit must be the ":" that opens the pattern.
    qsizetype seen = 0;
    qsizetype formatStart = -1;
    Text::visitGraphemes(body, [&](QStringView cluster) {
        if (++seen <= head->clusters)
            return true;
        if (cluster == u":")
            formatStart = cluster.data() - body.data() + 1;
        return false;
    });
    if (formatStart < 0)
        return std::nullopt;
    return Offset{head->amount, head->unit, body.sliced(formatStart).toString()};
}

std::optional<ShiftMatch> percentDateShift(QStringView rest)
{
    const QList<QStringView> opener = leadingGraphemes(rest, 2);
    if (opener.size() < 2 || opener[0] != u"%" || opener[1] != u"@")
        return std::nullopt;
    const qsizetype openerUnits = opener[0].size() + opener[1].size();
    const std::optional<SignedAmount> shift = signedAmountWithUnit(rest.sliced(openerUnits));
    if (!shift)
        return std::nullopt;
    return ShiftMatch{shift->amount, shift->unit, 2 + shift->clusters};
}

std::optional<CodeMatch> percentDateCode(QStringView rest)
{
    // Longest code (two characters) plus the character after it, after the "%".
    const QList<QStringView> head = leadingGraphemes(rest, 4);
    if (head.isEmpty() || head[0] != u"%")
        return std::nullopt;
    if (head.size() >= 3 && isHexDigit(head[1]) && isHexDigit(head[2]))
        return std::nullopt;
    for (const PercentDateCode &entry : percentDateCodes()) {
        const qsizetype length = entry.code.size();   // codes are ASCII: one cluster per code unit
        if (head.size() < 1 + length)
            continue;
        bool matches = true;
        for (qsizetype i = 0; i < length && matches; ++i)
            matches = head[1 + i] == QStringView(entry.code).sliced(i, 1);
        if (!matches)
            continue;
        if (head.size() > 1 + length && isAsciiLetter(head[1 + length]))
            return std::nullopt;
        return CodeMatch{entry.code, length + 1};
    }
    return std::nullopt;
}

std::optional<QDateTime> adding(const QDateTime &date, qint64 amount, QStringView unit,
                                const QTimeZone &timeZone)
{
    const std::optional<UnitComponent> field = component(unit);
    qint64 count = 0;
    if (!field || !date.isValid() || qMulOverflow(amount, field->multiplier, &count))
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(DateFormatterCache::timeZone(timeZone, date).release(), status);
    // Strict, so that a result outside the calendar's range is an error instead of a pinned date.
    calendar.setLenient(false);
    const qint64 since = date.toMSecsSinceEpoch();
    calendar.setTime(static_cast<UDate>(since), status);
    if (U_FAILURE(status))
        return std::nullopt;
    bool added = false;
    switch (field->component) {
    case Component::Second: added = addMilliseconds(calendar, since, count, millisecondsPerSecond); break;
    case Component::Minute: added = addMilliseconds(calendar, since, count, millisecondsPerMinute); break;
    case Component::Hour: added = addMilliseconds(calendar, since, count, millisecondsPerHour); break;
    case Component::Day: added = addDays(calendar, count); break;
    case Component::Month: added = addMonths(calendar, count); break;
    case Component::Year: added = addYears(calendar, count); break;
    }
    if (!added)
        return std::nullopt;
    const UDate result = calendar.getTime(status);
    // Months and years are added on the fields, which can carry the date past the last instant the
    // calendar holds; setting that instant on the strict calendar tells.
    calendar.setTime(result, status);
    if (U_FAILURE(status))
        return std::nullopt;
    const QDateTime moved = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(result),
                                                           timeZone.isValid() ? timeZone : QTimeZone::utc());
    if (!moved.isValid())
        return std::nullopt;
    return moved;
}

QString formatted(const QDateTime &date, const QString &pattern, const QTimeZone &timeZone,
                  const QLocale &locale)
{
    if (pattern.isEmpty() || !date.isValid())
        return QString();
    icu::SimpleDateFormat *formatter = DateFormatterCache::formatter(pattern, locale, timeZone, date);
    if (!formatter)
        return QString();
    icu::UnicodeString out;
    // Letters the formatter does not know end its output early; that partial text is the result.
    formatter->format(static_cast<UDate>(date.toMSecsSinceEpoch()), out);
    return fromIcu(out);
}

QString stringForBody(const QString &body, const QDateTime &now, const QTimeZone &timeZone,
                      const QLocale &locale)
{
    const std::optional<Offset> offset = splitOffset(body);
    if (!offset)
        return formatted(now, body, timeZone, locale);
    const QDateTime date = adding(now, offset->amount, offset->unit, timeZone).value_or(now);
    return formatted(date, offset->format, timeZone, locale);
}

QString stringForPercentDateCode(const QString &code, const QDateTime &date, const QTimeZone &timeZone,
                                 const QLocale &locale)
{
    for (const PercentDateCode &entry : percentDateCodes()) {
        if (entry.code == code)
            return formatted(date, entry.pattern, timeZone, locale);
    }
    return u'%' + code;
}

const QList<PercentDateCode> &percentDateCodes()
{
    static const QList<PercentDateCode> codes = {
        {QStringLiteral("1m"), QStringLiteral("M")},
        {QStringLiteral("1H"), QStringLiteral("H")},
        {QStringLiteral("1I"), QStringLiteral("h")},
        {QStringLiteral("Y"), QStringLiteral("yyyy")},
        {QStringLiteral("y"), QStringLiteral("yy")},
        {QStringLiteral("m"), QStringLiteral("MM")},
        {QStringLiteral("B"), QStringLiteral("MMMM")},
        {QStringLiteral("b"), QStringLiteral("MMM")},
        {QStringLiteral("d"), QStringLiteral("dd")},
        {QStringLiteral("e"), QStringLiteral("d")},
        {QStringLiteral("A"), QStringLiteral("EEEE")},
        {QStringLiteral("a"), QStringLiteral("EEE")},
        {QStringLiteral("H"), QStringLiteral("HH")},
        {QStringLiteral("I"), QStringLiteral("hh")},
        {QStringLiteral("M"), QStringLiteral("mm")},
        {QStringLiteral("S"), QStringLiteral("ss")},
        {QStringLiteral("p"), QStringLiteral("a")},
    };
    return codes;
}

} // namespace DateMacro
