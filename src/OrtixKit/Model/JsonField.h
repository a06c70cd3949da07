#pragma once

#include "Model/JsonDecodeError.h"
#include "Model/JsonEncodeError.h"
#include "Model/JsonWriter.h"
#include "Store/StoreMessages.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <array>
#include <type_traits>

// The value rules of the library file shared by its records. Each `to...` reads one JSON value
// and throws JsonDecodeError (with an empty place) when it has another type or is out of range;
// each `from...` writes one and throws JsonEncodeError when the file cannot represent it. The
// record readers add the path through `at`, `required`, `optional` and `list`.
namespace JsonField {

// The top-level value of a JSON text (an object or an array); throws JsonDecodeError carrying the
// parser's message and byte offset when the bytes are not JSON.
QJsonValue parse(const QByteArray &json);

// "a boolean", "a string", "null", ...: how the reader names what it found.
QString describe(const QJsonValue &value);

QJsonObject toObject(const QJsonValue &value);
QJsonArray toArray(const QJsonValue &value);
bool toBool(const QJsonValue &value);
QString toString(const QJsonValue &value);
double toDouble(const QJsonValue &value);
qint64 toInt64(const QJsonValue &value);
int toInt(const QJsonValue &value);
quint32 toUInt32(const QJsonValue &value);
// The 36-character textual form, hexadecimal digits in either case.
QUuid toUuid(const QJsonValue &value);
// ISO 8601 date and time with seconds and a zone designator ("Z", "+01:00", "+0100", "+01"),
// optionally with a fraction of a second; the result is in UTC, years 1 to 9999.
QDateTime toDate(const QJsonValue &value);
QStringList toStringList(const QJsonValue &value);

QJsonValue fromUuid(const QUuid &uuid);
// UTC to the whole second, e.g. "2026-03-14T08:26:53Z".
QJsonValue fromDate(const QDateTime &date);
QJsonValue fromDouble(double number);

// The same texts as fromUuid and fromDate, as ASCII without a string of their own, for the writer
// of the library file.
std::array<char, 36> uuidText(const QUuid &uuid);
std::array<char, 20> dateText(const QDateTime &date);

// Runs `step`, and when it throws a decode or encode error, rethrows it with `segment` (a key or
// "[index]") put in front of its place.
template <typename Step>
auto at(const QString &segment, Step step) -> decltype(step())
{
    try {
        return step();
    } catch (const JsonDecodeError &error) {
        throw error.within(segment);
    } catch (const JsonEncodeError &error) {
        throw error.within(segment);
    }
}

// `at` for the element at `index` of a list; the place is only spelled out when there is an error,
// since a library holds many thousands of elements.
template <typename Step>
auto atIndex(qsizetype index, Step step) -> decltype(step())
{
    try {
        return step();
    } catch (const JsonDecodeError &error) {
        throw error.within(QStringLiteral("[%1]").arg(index));
    } catch (const JsonEncodeError &error) {
        throw error.within(QStringLiteral("[%1]").arg(index));
    }
}

// Reads a whole document with `read`; an error about the top-level value itself, which has no
// place of its own, is said to be at the "top level" rather than printed as a bare reason.
template <typename Read>
auto document(const QByteArray &json, Read read) -> std::invoke_result_t<Read, const QJsonValue &>
{
    const QJsonValue value = parse(json);
    try {
        return read(value);
    } catch (const JsonDecodeError &error) {
        if (error.place().isEmpty())
            throw error.within(StoreMessages::text(QStringLiteral("store.json.topLevel")));
        throw;
    }
}

// A key that must be present and not null.
template <typename Convert>
auto required(const QJsonObject &object, const QString &key, Convert convert)
    -> std::invoke_result_t<Convert, const QJsonValue &>
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        throw JsonDecodeError(key, StoreMessages::text(QStringLiteral("store.json.missing")));
    if (value.isNull())
        throw JsonDecodeError(key, StoreMessages::text(QStringLiteral("store.json.nullRequired")));
    return at(key, [&] { return convert(value); });
}

// A key that may be absent or null, both of which leave `target` as it is.
template <typename T, typename Convert>
void optional(const QJsonObject &object, const QString &key, T &target, Convert convert)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return;
    target = at(key, [&] { return convert(value); });
}

// A JSON array read element by element.
template <typename Convert>
auto list(const QJsonValue &value, Convert convert)
    -> QList<std::invoke_result_t<Convert, const QJsonValue &>>
{
    const QJsonArray array = toArray(value);
    QList<std::invoke_result_t<Convert, const QJsonValue &>> result;
    result.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i)
        result.append(atIndex(i, [&] { return convert(array.at(i)); }));
    return result;
}

// A list written element by element.
template <typename T, typename Convert>
QJsonArray fromList(const QList<T> &items, Convert convert)
{
    QJsonArray array;
    for (qsizetype i = 0; i < items.size(); ++i)
        array.append(atIndex(i, [&] { return QJsonValue(convert(items.at(i))); }));
    return array;
}

// A list written element by element straight into `writer`.
template <typename T, typename Write>
void writeList(JsonWriter &writer, const QList<T> &items, Write write)
{
    writer.beginArray();
    for (qsizetype i = 0; i < items.size(); ++i)
        atIndex(i, [&] { write(items.at(i)); });
    writer.endArray();
}

} // namespace JsonField
