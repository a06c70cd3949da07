#pragma once

class JsonWriter;

#include "Model/Snippet.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// A named, switchable list of snippets, optionally with a trigger prefix of its own.
struct SnippetGroup {
    QUuid id;
    QString name;
    bool enabled = true;
    QList<Snippet> snippets;
    // The group's own trigger prefix; unset means the library's prefix applies. An empty string
    // is a real prefix (triggers are then the bare abbreviations).
    std::optional<QString> prefix;

    bool operator==(const SnippetGroup &) const = default;

    // Throws JsonDecodeError like Snippet::fromJson; an absent or null `prefix` reads as unset.
    static SnippetGroup fromJson(const QJsonValue &value);
    // `prefix` is written only when set. Throws JsonEncodeError as Snippet::toJson does.
    QJsonObject toJson() const;
    // The same members as toJson, sorted, straight into the writer of the library file.
    void write(JsonWriter &writer) const;
};

size_t qHash(const SnippetGroup &group, size_t seed = 0) noexcept;
