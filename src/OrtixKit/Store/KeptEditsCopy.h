#pragma once

#include "Model/StoreData.h"

#include <QByteArray>

#include <optional>

// The file that keeps edits a run could not save (at quit, or while the library's folder was
// away): a library document of the edited library, readable as such by any version of this
// program, that also holds, under "base", the library as last saved that the edits were made on.
// Bringing the edits back compares the two (see KeptEditsMerge), so that only what was edited
// comes back. A copy written before copies held their base has none.
namespace KeptEditsCopy {

// Throws JsonEncodeError as StoreData::encode does.
QByteArray encode(const StoreData &edited, const StoreData &base);

struct Read {
    StoreData edited;
    std::optional<StoreData> base;
};
// Throws JsonDecodeError as StoreData::decode does, for the document or for its base.
Read decode(const QByteArray &bytes);

} // namespace KeptEditsCopy
