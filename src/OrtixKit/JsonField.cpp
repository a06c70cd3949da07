#include "JsonField.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocale>
#include <QRegularExpression>
#include <QVariant>

#include <cmath>
#include <limits>

namespace JsonField {

namespace {

constexpr int earliestYear = 1;
constexpr int latestYear = 9999;

JsonDecodeError typeError(const QString &expected, const QJsonValue &found)
{
    return JsonDecodeError(QString(), QStringLiteral("expected %1, found %2").arg(expected, describe(found)));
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
        throw typeError(QStringLiteral("a whole number"), value);
    const QVariant variant = value.toVariant();
    qint64 result = 0;
    if (variant.typeId() == QMetaType::LongLong) {
        result = variant.toLongLong();
    } else {
        const double number = value.toDouble();
        if (!std::isfinite(number) || std::trunc(number) != number)
            throw JsonDecodeError(QString(), QStringLiteral("expected a whole number, found %1").arg(shortest(number)));
        // 2^63 is the first double beyond qint64; anything at or past it cannot convert.
        constexpr double limit = 9223372036854775808.0;
        if (number < -limit || number >= limit)
            throw JsonDecodeError(QString(), QStringLiteral("%1 is out of range (%2)").arg(shortest(number), rangeText));
        result = static_cast<qint64>(number);
    }
    if (result < low || result > high)
        throw JsonDecodeError(QString(), QStringLiteral("%1 is out of range (%2)").arg(result).arg(rangeText));
    return result;
}

} // namespace

QJsonValue parse(const QByteArray &json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw JsonDecodeError(QStringLiteral("not valid JSON at byte %1: %2")
                                  .arg(parseError.offset).arg(parseError.errorString()));
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

QString describe(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("a boolean");
    case QJsonValue::Double: return QStringLiteral("a number");
    case QJsonValue::String: return QStringLiteral("a string");
    case QJsonValue::Array: return QStringLiteral("an array");
    case QJsonValue::Object: return QStringLiteral("an object");
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("nothing");
}

QJsonObject toObject(const QJsonValue &value)
{
    if (!value.isObject())
        throw typeError(QStringLiteral("an object"), value);
    return value.toObject();
}

QJsonArray toArray(const QJsonValue &value)
{
    if (!value.isArray())
        throw typeError(QStringLiteral("an array"), value);
    return value.toArray();
}

bool toBool(const QJsonValue &value)
{
    if (!value.isBool())
        throw typeError(QStringLiteral("a boolean"), value);
    return value.toBool();
}

QString toString(const QJsonValue &value)
{
    if (!value.isString())
        throw typeError(QStringLiteral("a string"), value);
    return value.toString();
}

double toDouble(const QJsonValue &value)
{
    if (!value.isDouble())
        throw typeError(QStringLiteral("a number"), value);
    return value.toDouble();
}

qint64 toInt64(const QJsonValue &value)
{
    return integral(value, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(),
                    QStringLiteral("a signed 64-bit whole number"));
}

int toInt(const QJsonValue &value)
{
    return static_cast<int>(integral(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                                     QStringLiteral("%1 to %2").arg(std::numeric_limits<int>::min())
                                         .arg(std::numeric_limits<int>::max())));
}

quint32 toUInt32(const QJsonValue &value)
{
    return static_cast<quint32>(integral(value, 0, std::numeric_limits<quint32>::max(),
                                         QStringLiteral("0 to %1").arg(std::numeric_limits<quint32>::max())));
}

QUuid toUuid(const QJsonValue &value)
{
    if (!value.isString())
        throw typeError(QStringLiteral("a UUID string"), value);
    static const QRegularExpression form(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}")));
    const QString text = value.toString();
    // Only the bare 36-character form is a UUID in the file; braces or other spellings are not.
    if (!form.match(text).hasMatch())
        throw JsonDecodeError(QString(), QStringLiteral("not a UUID of the form 8-4-4-4-12 hexadecimal digits"));
    return QUuid::fromString(text);
}

QDateTime toDate(const QJsonValue &value)
{
    if (!value.isString())
        throw typeError(QStringLiteral("a date string"), value);
    static const QRegularExpression form(QRegularExpression::anchoredPattern(QStringLiteral(
        "([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})(?:\\.([0-9]+))?"
        "(?:(Z)|([+-])([0-9]{2})(?::?([0-9]{2}))?)")));
    const QRegularExpressionMatch match = form.match(value.toString());
    const JsonDecodeError notADate(QString(), QStringLiteral("not an ISO 8601 date and time such as 2026-03-14T08:26:53Z"));
    if (!match.hasMatch())
        throw notADate;
    const auto number = [&](int group) { return match.captured(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    // Sub-millisecond digits are beyond what the program keeps; they are dropped, not rounded.
    const int milliseconds = match.captured(7).leftJustified(3, QLatin1Char('0'), true).toInt();
    const QTime time(number(4), number(5), number(6), milliseconds);
    if (!date.isValid() || !time.isValid())
        throw notADate;
    int offsetSeconds = 0;
    if (match.captured(8).isEmpty()) {
        const int hours = number(10);
        const int minutes = match.captured(11).isEmpty() ? 0 : number(11);
        if (hours > 23 || minutes > 59)
            throw notADate;
        offsetSeconds = (hours * 60 + minutes) * 60 * (match.captured(9) == QLatin1String("-") ? -1 : 1);
    }
    const QDateTime utc = QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
    if (utc.date().year() < earliestYear || utc.date().year() > latestYear)
        throw JsonDecodeError(QString(), QStringLiteral("date outside the years %1 to %2").arg(earliestYear).arg(latestYear));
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
    if (!date.isValid())
        throw JsonEncodeError(QString(), QStringLiteral("not a valid date"));
    const QDateTime utc = date.toUTC();
    const QDate day = utc.date();
    const QTime time = utc.time();
    if (day.year() < earliestYear || day.year() > latestYear)
        throw JsonEncodeError(QString(), QStringLiteral("date outside the years %1 to %2").arg(earliestYear).arg(latestYear));
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02dZ", day.year(), day.month(), day.day(),
                             time.hour(), time.minute(), time.second());
}

QJsonValue fromDouble(double number)
{
    if (!std::isfinite(number))
        throw JsonEncodeError(QString(), QStringLiteral("not a finite number"));
    return number;
}

} // namespace JsonField
