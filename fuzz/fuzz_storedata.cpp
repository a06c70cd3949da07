// Fuzzes the library file reader: any bytes either decode or throw JsonDecodeError, and whatever
// decodes must survive a save and a reload unchanged, so that writing the library never alters it,
// and be written byte for byte as QJsonDocument lays out the same records (but for U+FEFF, which
// the writer escapes so that it survives at the start of a text).
#include "Model/StoreData.h"

#include <QJsonDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    StoreData document;
    try {
        document = StoreData::decode(input);
    } catch (const JsonDecodeError &) {
        return 0;
    }
    // Everything the reader accepts, the writer must be able to write, and the reader to read back.
    try {
        const QByteArray written = document.encode();
        const QByteArray rewritten = StoreData::decode(written).encode();
        if (written != rewritten)
            std::abort();
        // The direct writer must match the QJsonDocument layout it stands in for.
        QByteArray laidOut = QJsonDocument(document.toJson()).toJson(QJsonDocument::Indented);
        if (written != laidOut.replace("\xEF\xBB\xBF", "\\ufeff"))
            std::abort();
    } catch (const JsonDecodeError &) {
        std::abort();
    } catch (const JsonEncodeError &) {
        std::abort();
    }
    return 0;
}
