#pragma once

class JsonWriter;

#include "Model/JsonDecodeError.h"
#include "Model/JsonEncodeError.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QUuid>

// One abbreviation and its expansion. `content` is written in the storage placeholder language.
struct Snippet {
    QUuid id;
    QString abbreviation;
    QString content;
    QString label;
    bool caseSensitive = false;
    bool adaptCase = false;
    bool enabled = true;
    QDateTime createdAt;
    QDateTime modifiedAt;

    bool operator==(const Snippet &) const = default;

    // The label when it has at least one character (blanks count), else the abbreviation.
    QString displayTitle() const;

    // Indexed under the lower-cased trigger and matched in any case, so that the case of the
    // typed text can be carried over; otherwise the trigger must be typed exactly.
    bool matchesCaseInsensitively() const { return !caseSensitive || adaptCase; }

    // Throws JsonDecodeError on a missing required key, a null in one, or a value of the wrong type.
    static Snippet fromJson(const QJsonValue &value);
    // `adaptCase` is written only when true. Throws JsonEncodeError for a date the file cannot hold.
    QJsonObject toJson() const;
    // The same members as toJson, sorted, straight into the writer of the library file.
    void write(JsonWriter &writer) const;
};

size_t qHash(const Snippet &snippet, size_t seed = 0) noexcept;
