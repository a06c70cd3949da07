#pragma once

#include "Model/StoreData.h"

#include <QByteArray>

#include <optional>

// Reads the library file straight into its records, without building a JSON tree first: for a
// library of 100,000 snippets the tree alone cost most of a start. The reader takes the file as
// this program and any careful editor writes it (strict JSON, known keys at most once, dates in
// the written form); for anything else it defers to the tree-based reader, StoreData::fromJson,
// so both accept and reject the same files with the same messages.
namespace LibraryReader {

// The document in `json`; throws JsonDecodeError as StoreData::fromJson does on the parsed text.
StoreData read(const QByteArray &json);

// The document when `json` is in the common form read directly, else nothing (the document may
// then still be valid, or not).
std::optional<StoreData> readDirectly(const QByteArray &json);

} // namespace LibraryReader
