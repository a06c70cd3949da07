#include "Keys/KeyboardPrefixTable.h"

#include "Model/JsonField.h"

#include <QFile>

namespace {

QMap<QString, QString> layoutEntries(const QJsonValue &value)
{
    const QJsonObject object = JsonField::toObject(value);
    QMap<QString, QString> entries;
    for (auto it = object.begin(); it != object.end(); ++it)
        entries.insert(it.key(), JsonField::at(it.key(), [&] { return JsonField::toString(it.value()); }));
    return entries;
}

} // namespace

KeyboardPrefixTable KeyboardPrefixTable::decode(const QByteArray &json)
{
    return JsonField::document(json, [](const QJsonValue &value) {
        using namespace JsonField;
        const QJsonObject object = toObject(value);
        KeyboardPrefixTable table;
        table.layouts = required(object, QStringLiteral("layouts"), layoutEntries);
        table.jis = required(object, QStringLiteral("jis"), toString);
        table.candidates = required(object, QStringLiteral("candidates"), toStringList);
        table.lastResort = required(object, QStringLiteral("lastResort"), toStringList);
        return table;
    });
}

std::optional<KeyboardPrefixTable> KeyboardPrefixTable::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    try {
        return decode(file.readAll());
    } catch (const JsonDecodeError &) {
        return std::nullopt;
    }
}
