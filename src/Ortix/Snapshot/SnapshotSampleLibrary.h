#pragma once

#include <QList>
#include <QUuid>

#include <optional>

class Store;
struct SnippetGroup;

// The small library snapshot mode fills its throw-away library with, so the windows and the menu
// show realistic content: three groups, seven snippets, in Italian or in English (the same
// shape). The texts are fixed data, not looked up in the string tables.
namespace SnapshotSampleLibrary {

// The three groups, with new identifiers and the current time.
QList<SnippetGroup> groups(bool english);

// Installs the sample library in an empty store and returns the snippet the library page shows
// selected (the first snippet of the first group). A store that holds groups is left as it is;
// its own first snippet is returned, or none when its first group is empty.
std::optional<QUuid> seed(Store &store, bool english);

} // namespace SnapshotSampleLibrary
