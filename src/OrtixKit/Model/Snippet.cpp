#include "Model/Snippet.h"

#include "Model/JsonField.h"

QString Snippet::displayTitle() const
{
    return label.isEmpty() ? abbreviation : label;
}

Snippet Snippet::fromJson(const QJsonValue &value)
{
    using namespace JsonField;
    const QJsonObject object = toObject(value);
    Snippet snippet;
    snippet.id = required(object, QStringLiteral("id"), toUuid);
    snippet.abbreviation = required(object, QStringLiteral("abbreviation"), toString);
    snippet.content = required(object, QStringLiteral("content"), toString);
    snippet.label = required(object, QStringLiteral("label"), toString);
    snippet.caseSensitive = required(object, QStringLiteral("caseSensitive"), toBool);
    optional(object, QStringLiteral("adaptCase"), snippet.adaptCase, toBool);
    snippet.enabled = required(object, QStringLiteral("enabled"), toBool);
    snippet.createdAt = required(object, QStringLiteral("createdAt"), toDate);
    snippet.modifiedAt = required(object, QStringLiteral("modifiedAt"), toDate);
    return snippet;
}

QJsonObject Snippet::toJson() const
{
    using namespace JsonField;
    QJsonObject object;
    object.insert(QStringLiteral("id"), fromUuid(id));
    object.insert(QStringLiteral("abbreviation"), abbreviation);
    object.insert(QStringLiteral("content"), content);
    object.insert(QStringLiteral("label"), label);
    object.insert(QStringLiteral("caseSensitive"), caseSensitive);
    if (adaptCase)
        object.insert(QStringLiteral("adaptCase"), true);
    object.insert(QStringLiteral("enabled"), enabled);
    object.insert(QStringLiteral("createdAt"), at(QStringLiteral("createdAt"), [&] { return fromDate(createdAt); }));
    object.insert(QStringLiteral("modifiedAt"), at(QStringLiteral("modifiedAt"), [&] { return fromDate(modifiedAt); }));
    return object;
}

void Snippet::write(JsonWriter &writer) const
{
    using namespace JsonField;
    writer.beginObject();
    writer.key(QLatin1StringView("abbreviation"));
    writer.value(QStringView(abbreviation));
    if (adaptCase) {
        writer.key(QLatin1StringView("adaptCase"));
        writer.value(true);
    }
    writer.key(QLatin1StringView("caseSensitive"));
    writer.value(caseSensitive);
    writer.key(QLatin1StringView("content"));
    writer.value(QStringView(content));
    writer.key(QLatin1StringView("createdAt"));
    const std::array<char, 20> created = at(QStringLiteral("createdAt"), [&] { return dateText(createdAt); });
    writer.value(QLatin1StringView(created.data(), created.size()));
    writer.key(QLatin1StringView("enabled"));
    writer.value(enabled);
    writer.key(QLatin1StringView("id"));
    const std::array<char, 36> uuid = uuidText(id);
    writer.value(QLatin1StringView(uuid.data(), uuid.size()));
    writer.key(QLatin1StringView("label"));
    writer.value(QStringView(label));
    writer.key(QLatin1StringView("modifiedAt"));
    const std::array<char, 20> modified = at(QStringLiteral("modifiedAt"), [&] { return dateText(modifiedAt); });
    writer.value(QLatin1StringView(modified.data(), modified.size()));
    writer.endObject();
}

size_t qHash(const Snippet &snippet, size_t seed) noexcept
{
    return qHashMulti(seed, snippet.id, snippet.abbreviation, snippet.content, snippet.label,
                      snippet.caseSensitive, snippet.adaptCase, snippet.enabled, snippet.createdAt,
                      snippet.modifiedAt);
}
