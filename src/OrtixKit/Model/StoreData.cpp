#include "Model/StoreData.h"

#include "Model/JsonField.h"
#include "Model/LibraryReader.h"

#include <QJsonDocument>

#include <algorithm>

int StoreData::requiredVersion(const QList<SnippetGroup> &groups)
{
    // Readers of version 2 know nothing of group prefixes and would drop them on their next save.
    const bool anyPrefix = std::any_of(groups.cbegin(), groups.cend(),
                                       [](const SnippetGroup &group) { return group.prefix.has_value(); });
    return anyPrefix ? 3 : 2;
}

StoreData StoreData::fromJson(const QJsonValue &value)
{
    using namespace JsonField;
    const QJsonObject object = toObject(value);
    StoreData data;
    optional(object, QStringLiteral("version"), data.version, toInt64);
    optional(object, QStringLiteral("groups"), data.groups,
             [](const QJsonValue &groups) { return list(groups, SnippetGroup::fromJson); });
    optional(object, QStringLiteral("settings"), data.settings, AppSettings::fromJson);
    optional(object, QStringLiteral("expansionCount"), data.expansionCount, toInt64);
    return data;
}

StoreData StoreData::decode(const QByteArray &json)
{
    return LibraryReader::read(json);
}

QJsonObject StoreData::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("version"), version);
    object.insert(QStringLiteral("groups"), JsonField::at(QStringLiteral("groups"), [&] {
        return JsonField::fromList(groups, [](const SnippetGroup &group) { return group.toJson(); });
    }));
    object.insert(QStringLiteral("settings"),
                  JsonField::at(QStringLiteral("settings"), [&] { return settings.toJson(); }));
    object.insert(QStringLiteral("expansionCount"), expansionCount);
    return object;
}

QByteArray StoreData::encode() const
{
    JsonWriter writer(encodedSizeHint());
    write(writer);
    return writer.take();
}

qsizetype StoreData::encodedSizeHint() const
{
    qsizetype expectedSize = 1024;
    for (const SnippetGroup &group : groups) {
        expectedSize += 256 + group.name.size();
        for (const Snippet &snippet : group.snippets)
            expectedSize += 480 + snippet.abbreviation.size() + snippet.content.size() * 11 / 10 + snippet.label.size();
    }
    return expectedSize;
}

void StoreData::write(JsonWriter &writer) const
{
    writer.beginObject();
    writeMembers(writer);
    writer.endObject();
}

void StoreData::writeMembers(JsonWriter &writer) const
{
    // Written directly rather than through a QJsonDocument, which for a large library costs
    // seconds and several copies of it in memory. The bytes are those of
    // QJsonDocument(toJson()).toJson(QJsonDocument::Indented): keys sorted at every level.
    writer.key(QLatin1StringView("expansionCount"));
    writer.value(expansionCount);
    writer.key(QLatin1StringView("groups"));
    JsonField::at(QStringLiteral("groups"), [&] {
        JsonField::writeList(writer, groups, [&](const SnippetGroup &group) { group.write(writer); });
    });
    writer.key(QLatin1StringView("settings"));
    JsonField::at(QStringLiteral("settings"), [&] { settings.write(writer); });
    writer.key(QLatin1StringView("version"));
    writer.value(qint64(version));
}
