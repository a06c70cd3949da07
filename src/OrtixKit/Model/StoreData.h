#pragma once

#include "Model/AppSettings.h"
#include "Model/JsonDecodeError.h"
#include "Model/JsonEncodeError.h"
#include "Model/SnippetGroup.h"

#include <QByteArray>
#include <QList>

class JsonWriter;

// The library document, the root of the library file.
struct StoreData {
    // The newest schema version this program reads and writes.
    static constexpr int currentVersion = 3;

    // 64 bits wide: a version beyond 32 bits is a newer schema, not an unreadable file.
    qint64 version = 1;
    QList<SnippetGroup> groups;
    AppSettings settings;
    qint64 expansionCount = 0;

    // 3 when any group has its own prefix (an empty one included), else 2.
    static int requiredVersion(const QList<SnippetGroup> &groups);

    // Reads a whole document or throws JsonDecodeError; nothing partial is ever returned.
    // Every key is optional; absent or null keys keep the defaults above (a missing version is 1,
    // not currentVersion).
    static StoreData fromJson(const QJsonValue &value);
    // Also throws JsonDecodeError when the bytes are not JSON or the top level is not an object.
    static StoreData decode(const QByteArray &json);
    QJsonObject toJson() const;
    // The one encoding of the library file and of every backup, export and safety copy:
    // UTF-8, keys sorted, indented, dates in ISO 8601 UTC to the whole second. Throws
    // JsonEncodeError when a record holds a value the file cannot represent; nothing is returned
    // then, so no caller can write a partial document.
    QByteArray encode() const;
    // The document as encode() writes it, into `writer`; writeMembers() writes its members only,
    // for a document that holds them beside members of its own (keys sorted: theirs come before
    // "expansionCount" or in between as the caller arranges).
    void write(JsonWriter &writer) const;
    void writeMembers(JsonWriter &writer) const;
    // What encode() expects to write, for the writer's first buffer.
    qsizetype encodedSizeHint() const;
};
