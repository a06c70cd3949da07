#include "Model/JsonField.h"

#include "Store/StoreMessages.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocale>
#include <QRegularExpression>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace JsonField {

namespace {

constexpr int earliestYear = 1;
constexpr int latestYear = 9999;

// The reader's messages end up in the load failure the user reads, so they are in the interface
// language like the rest of it.
QString said(const char *key, const QVariantList &arguments = {})
{
    return StoreMessages::text(QString::fromLatin1(key), arguments);
}

JsonDecodeError typeError(const QString &expected, const QJsonValue &found)
{
    return JsonDecodeError(QString(), said("store.json.expected", {expected, describe(found)}));
}

// Where byte `at` of `json` is for a hand editor: line and column, both from 1. Columns count
// characters, not bytes: UTF-8 continuation bytes are not counted.
std::pair<qlonglong, qlonglong> lineAndColumn(const QByteArray &json, qsizetype at)
{
    qlonglong line = 1;
    qlonglong column = 1;
    for (qsizetype i = 0; i < std::min(at, json.size()); ++i) {
        const auto byte = static_cast<unsigned char>(json.at(i));
        if (byte == '\n') {
            ++line;
            column = 1;
        } else if ((byte & 0xC0) != 0x80) {
            ++column;
        }
    }
    return {line, column};
}

// A raw NUL byte is never JSON, yet the parser reads past it and reports some later key as
// missing; the byte itself, where a hand editor can find it, is what the user needs to know.
std::optional<JsonDecodeError> nulByteError(const QByteArray &json)
{
    const qsizetype at = json.indexOf('\0');
    if (at < 0)
        return std::nullopt;
    const auto [line, column] = lineAndColumn(json, at);
    return JsonDecodeError(said("store.json.nulByte", {qlonglong(at), line, column}));
}

QString shortest(double number)
{
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

// The JSON reader keeps integer literals as 64-bit integers and everything else as doubles; a
// whole-number field accepts both as long as the value is integral and within `[low, high]`.
qint64 integral(const QJsonValue &value, qint64 low, qint64 high, const QString &rangeText)
{
    if (!value.isDouble())
        throw typeError(said("store.json.kind.wholeNumber"), value);
    const QVariant variant = value.toVariant();
    qint64 result = 0;
    if (variant.typeId() == QMetaType::LongLong) {
        result = variant.toLongLong();
    } else {
        const double number = value.toDouble();
        if (!std::isfinite(number) || std::trunc(number) != number)
            throw JsonDecodeError(QString(), said("store.json.expectedWholeNumber", {shortest(number)}));
        // 2^63 is the first double beyond qint64; anything at or past it cannot convert.
        constexpr double limit = 9223372036854775808.0;
        if (number < -limit || number >= limit)
            throw JsonDecodeError(QString(), said("store.json.outOfRange", {shortest(number), rangeText}));
        result = static_cast<qint64>(number);
    }
    if (result < low || result > high)
        throw JsonDecodeError(QString(), said("store.json.outOfRange", {QString::number(result), rangeText}));
    return result;
}

bool isHexDigit(QChar character)
{
    const char16_t unit = character.unicode();
    return (unit >= '0' && unit <= '9') || (unit >= 'a' && unit <= 'f') || (unit >= 'A' && unit <= 'F');
}

// The bare 36-character form, 8-4-4-4-12 hexadecimal digits.
bool isUuidText(QStringView text)
{
    if (text.size() != 36)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text.at(i) != QLatin1Char('-') : !isHexDigit(text.at(i)))
            return false;
    }
    return true;
}

// Reads `count` ASCII digits at `from`, or returns -1 when one of them is not a digit.
int digitsAt(QStringView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t unit = text.at(i).unicode();
        if (unit < '0' || unit > '9')
            return -1;
        value = value * 10 + (unit - '0');
    }
    return value;
}

// The form this program writes, "2026-03-14T08:26:53Z", read without the general pattern; every
// other form is left to it (nothing is returned then). An impossible day or time in this form
// comes back as an invalid date and time.
std::optional<QDateTime> writtenForm(QStringView text)
{
    if (text.size() != 20 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-')
        || text.at(10) != QLatin1Char('T') || text.at(13) != QLatin1Char(':')
        || text.at(16) != QLatin1Char(':') || text.at(19) != QLatin1Char('Z'))
        return std::nullopt;
    const int numbers[] = {digitsAt(text, 0, 4), digitsAt(text, 5, 2), digitsAt(text, 8, 2),
                           digitsAt(text, 11, 2), digitsAt(text, 14, 2), digitsAt(text, 17, 2)};
    for (const int number : numbers) {
        if (number < 0)
            return std::nullopt;
    }
    const QDate date(numbers[0], numbers[1], numbers[2]);
    const QTime time(numbers[3], numbers[4], numbers[5]);
    // QDateTime would take an invalid time for midnight, so both are checked on their own.
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

QJsonValue parse(const QByteArray &json)
{
    if (std::optional<JsonDecodeError> error = nulByteError(json))
        throw *error;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // Qt's own translations carry the parser's reason.
    if (parseError.error != QJsonParseError::NoError) {
        const auto [line, column] = lineAndColumn(json, parseError.offset);
        throw JsonDecodeError(
            said("store.json.notJson", {qlonglong(parseError.offset), line, column, parseError.errorString()}));
    }
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

QString describe(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null: return said("store.json.kind.null");
    case QJsonValue::Bool: return said("store.json.kind.boolean");
    case QJsonValue::Double: return said("store.json.kind.number");
    case QJsonValue::String: return said("store.json.kind.string");
    case QJsonValue::Array: return said("store.json.kind.array");
    case QJsonValue::Object: return said("store.json.kind.object");
    case QJsonValue::Undefined: break;
    }
    return said("store.json.kind.nothing");
}

QJsonObject toObject(const QJsonValue &value)
{
    if (!value.isObject())
        throw typeError(said("store.json.kind.object"), value);
    return value.toObject();
}

QJsonArray toArray(const QJsonValue &value)
{
    if (!value.isArray())
        throw typeError(said("store.json.kind.array"), value);
    return value.toArray();
}

bool toBool(const QJsonValue &value)
{
    if (!value.isBool())
        throw typeError(said("store.json.kind.boolean"), value);
    return value.toBool();
}

QString toString(const QJsonValue &value)
{
    if (!value.isString())
        throw typeError(said("store.json.kind.string"), value);
    return value.toString();
}

double toDouble(const QJsonValue &value)
{
    if (!value.isDouble())
        throw typeError(said("store.json.kind.number"), value);
    return value.toDouble();
}

qint64 toInt64(const QJsonValue &value)
{
    return integral(value, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(),
                    said("store.json.range.int64"));
}

int toInt(const QJsonValue &value)
{
    return static_cast<int>(integral(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                                     said("store.json.range.between", {QString::number(std::numeric_limits<int>::min()),
                                                                       QString::number(std::numeric_limits<int>::max())})));
}

quint32 toUInt32(const QJsonValue &value)
{
    return static_cast<quint32>(integral(value, 0, std::numeric_limits<quint32>::max(),
                                         said("store.json.range.between", {QStringLiteral("0"),
                                                                           QString::number(std::numeric_limits<quint32>::max())})));
}

QUuid toUuid(const QJsonValue &value)
{
    if (!value.isString())
        throw typeError(said("store.json.kind.uuidString"), value);
    const QString text = value.toString();
    // Only the bare 36-character form is a UUID in the file; braces or other spellings are not.
    if (!isUuidText(text))
        throw JsonDecodeError(QString(), said("store.json.notUuid"));
    return QUuid::fromString(text);
}

QDateTime toDate(const QJsonValue &value)
{
    if (!value.isString())
        throw typeError(said("store.json.kind.dateString"), value);
    static const QRegularExpression form(QRegularExpression::anchoredPattern(QStringLiteral(
        "([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})(?:\\.([0-9]+))?"
        "(?:(Z)|([+-])([0-9]{2})(?::?([0-9]{2}))?)")));
    const QString text = value.toString();
    const auto notADate = [] {
        return JsonDecodeError(QString(), said("store.json.notDate"));
    };
    // Nearly every date in a library is in the form written above; it is read without the pattern.
    if (const std::optional<QDateTime> written = writtenForm(text)) {
        if (!written->isValid())
            throw notADate();
        return *written;
    }
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        throw notADate();
    const auto number = [&](int group) { return match.captured(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    // Sub-millisecond digits are beyond what the program keeps; they are dropped, not rounded.
    const int milliseconds = match.captured(7).leftJustified(3, QLatin1Char('0'), true).toInt();
    const QTime time(number(4), number(5), number(6), milliseconds);
    if (!date.isValid() || !time.isValid())
        throw notADate();
    int offsetSeconds = 0;
    if (match.captured(8).isEmpty()) {
        const int hours = number(10);
        const int minutes = match.captured(11).isEmpty() ? 0 : number(11);
        if (hours > 23 || minutes > 59)
            throw notADate();
        offsetSeconds = (hours * 60 + minutes) * 60 * (match.captured(9) == QLatin1String("-") ? -1 : 1);
    }
    const QDateTime utc = QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
    if (utc.date().year() < earliestYear || utc.date().year() > latestYear)
        throw JsonDecodeError(QString(), said("store.json.dateOutsideYears", {earliestYear, latestYear}));
    return utc;
}

QStringList toStringList(const QJsonValue &value)
{
    return list(value, [](const QJsonValue &element) { return toString(element); });
}

QJsonValue fromUuid(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces);
}

QJsonValue fromDate(const QDateTime &date)
{
    const std::array<char, 20> text = dateText(date);
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

QJsonValue fromDouble(double number)
{
    if (!std::isfinite(number))
        throw JsonEncodeError(QString(), QStringLiteral("not a finite number"));
    return number;
}

std::array<char, 36> uuidText(const QUuid &uuid)
{
    // QUuid spells itself in lower case, and so does the file.
    std::array<char, 36> text{};
    const unsigned char bytes[16] = {
        uchar(uuid.data1 >> 24), uchar(uuid.data1 >> 16), uchar(uuid.data1 >> 8), uchar(uuid.data1),
        uchar(uuid.data2 >> 8), uchar(uuid.data2), uchar(uuid.data3 >> 8), uchar(uuid.data3),
        uuid.data4[0], uuid.data4[1], uuid.data4[2], uuid.data4[3],
        uuid.data4[4], uuid.data4[5], uuid.data4[6], uuid.data4[7]};
    qsizetype out = 0;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text[out++] = '-';
        const unsigned char byte = bytes[i];
        text[out++] = "0123456789abcdef"[byte >> 4];
        text[out++] = "0123456789abcdef"[byte & 0xf];
    }
    return text;
}

std::array<char, 20> dateText(const QDateTime &date)
{
    if (!date.isValid())
        throw JsonEncodeError(QString(), QStringLiteral("not a valid date"));
    // The civil date of a day count since 1970-01-01 in the proleptic Gregorian calendar, as QDate
    // has it; working from the instant spares a time zone conversion for every date.
    const qint64 milliseconds = date.toMSecsSinceEpoch();
    constexpr qint64 msPerDay = 86400000;
    qint64 days = milliseconds / msPerDay;
    qint64 msOfDay = milliseconds % msPerDay;
    if (msOfDay < 0) {
        msOfDay += msPerDay;
        --days;
    }
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 dayOfEra = days - era * 146097;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 shiftedMonth = (5 * dayOfYear + 2) / 153;
    const qint64 day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    const qint64 month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    const qint64 year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    if (year < earliestYear || year > latestYear)
        throw JsonEncodeError(QString(), QStringLiteral("date outside the years %1 to %2").arg(earliestYear).arg(latestYear));
    const qint64 seconds = msOfDay / 1000;

    std::array<char, 20> text{};
    const auto digits = [&](qsizetype at, qint64 value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10)
            text[at + i] = char('0' + value % 10);
    };
    digits(0, year, 4);
    text[4] = '-';
    digits(5, month, 2);
    text[7] = '-';
    digits(8, day, 2);
    text[10] = 'T';
    digits(11, seconds / 3600, 2);
    text[13] = ':';
    digits(14, seconds / 60 % 60, 2);
    text[16] = ':';
    digits(17, seconds % 60, 2);
    text[19] = 'Z';
    return text;
}

} // namespace JsonField
