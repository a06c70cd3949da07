// Fuzzes the direct reader of the library file against the tree-based reader it stands in for:
// for any bytes both must produce the same records (written out byte for byte alike) or fail with
// the same message.
#include "Model/JsonField.h"
#include "Model/LibraryReader.h"
#include "Model/StoreData.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

std::string verdict(const std::function<StoreData()> &read)
{
    try {
        return "records:" + read().encode().toStdString();
    } catch (const JsonDecodeError &error) {
        return "error: " + error.message().toStdString();
    } catch (const JsonEncodeError &error) {
        return "unwritable: " + error.message().toStdString();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const std::string direct = verdict([&] { return LibraryReader::read(input); });
    const std::string reference = verdict([&] { return JsonField::document(input, StoreData::fromJson); });
    if (direct != reference)
        std::abort();
    return 0;
}
