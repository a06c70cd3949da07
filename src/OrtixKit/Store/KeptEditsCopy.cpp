#include "Store/KeptEditsCopy.h"

#include "Model/JsonWriter.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace KeptEditsCopy {

namespace {

const QString baseKey = QStringLiteral("base");

} // namespace

QByteArray encode(const StoreData &edited, const StoreData &base)
{
    JsonWriter writer(edited.encodedSizeHint() + base.encodedSizeHint());
    writer.beginObject();
    // Sorted before the document's own keys, as every document of the library is written.
    writer.key(QLatin1StringView("base"));
    base.write(writer);
    edited.writeMembers(writer);
    writer.endObject();
    return writer.take();
}

Read decode(const QByteArray &bytes)
{
    Read read{StoreData::decode(bytes), std::nullopt};
    // Read the quick way above; the base, when there is one, from the parsed document.
    if (!bytes.contains("\"base\""))
        return read;
    const QJsonValue base = QJsonDocument::fromJson(bytes).object().value(baseKey);
    if (!base.isUndefined() && !base.isNull())
        read.base = StoreData::fromJson(base);
    return read;
}

} // namespace KeptEditsCopy
