#include "Keys/KeyboardPrefixTable.h"

#include "Model/JsonField.h"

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
