#include "Model/SnippetGroup.h"

#include "Model/JsonField.h"

SnippetGroup SnippetGroup::fromJson(const QJsonValue &value)
{
    using namespace JsonField;
    const QJsonObject object = toObject(value);
    SnippetGroup group;
    group.id = required(object, QStringLiteral("id"), toUuid);
    group.name = required(object, QStringLiteral("name"), toString);
    group.enabled = required(object, QStringLiteral("enabled"), toBool);
    group.snippets = required(object, QStringLiteral("snippets"), [](const QJsonValue &snippets) {
        return list(snippets, Snippet::fromJson);
    });
    optional(object, QStringLiteral("prefix"), group.prefix,
             [](const QJsonValue &prefix) { return std::optional<QString>(toString(prefix)); });
    return group;
}

QJsonObject SnippetGroup::toJson() const
{
    using namespace JsonField;
    QJsonObject object;
    object.insert(QStringLiteral("id"), fromUuid(id));
    object.insert(QStringLiteral("name"), name);
    object.insert(QStringLiteral("enabled"), enabled);
    object.insert(QStringLiteral("snippets"), at(QStringLiteral("snippets"), [&] {
        return fromList(snippets, [](const Snippet &snippet) { return snippet.toJson(); });
    }));
    if (prefix)
        object.insert(QStringLiteral("prefix"), *prefix);
    return object;
}

void SnippetGroup::write(JsonWriter &writer) const
{
    using namespace JsonField;
    writer.beginObject();
    writer.key(QLatin1StringView("enabled"));
    writer.value(enabled);
    writer.key(QLatin1StringView("id"));
    const std::array<char, 36> uuid = uuidText(id);
    writer.value(QLatin1StringView(uuid.data(), uuid.size()));
    writer.key(QLatin1StringView("name"));
    writer.value(QStringView(name));
    if (prefix) {
        writer.key(QLatin1StringView("prefix"));
        writer.value(QStringView(*prefix));
    }
    writer.key(QLatin1StringView("snippets"));
    at(QStringLiteral("snippets"), [&] {
        writeList(writer, snippets, [&](const Snippet &snippet) { snippet.write(writer); });
    });
    writer.endObject();
}

size_t qHash(const SnippetGroup &group, size_t seed) noexcept
{
    // An unset prefix and an empty one are different groups, so presence is hashed on its own.
    return qHashMulti(seed, group.id, group.name, group.enabled, group.snippets, group.prefix.has_value(),
                      group.prefix.value_or(QString()));
}
