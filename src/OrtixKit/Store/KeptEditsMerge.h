#pragma once

#include "Model/AppSettings.h"
#include "Model/SnippetGroup.h"

#include <QList>

// Bringing back edits that a run could not save (kept at quit, or while the library's folder was
// away) into the library as it is now, against the library they were made on (the base): only
// what the copy changed since the base comes back, and nothing changed in the library since is
// undone.
//
// Per snippet (by id): changed only in the copy, the copy's version takes the library's place;
// changed only in the library, the library's stays; changed on both sides (differently), the
// library's keeps its trigger and the copy's is added beside it under a new id and a free
// abbreviation (the library's duplicate naming: "addr" becomes "addr2"); deleted in the library
// since, it comes back only when the copy changed it; deleted in the copy, it goes only when the
// library has not changed it; added on either side, it is there. Groups follow the same rules for
// their name, prefix and switch; a group the copy deleted goes only when the library left it as it
// was. Settings are merged key by key: a key the copy changed takes the copy's value unless the
// library changed that key too.
namespace KeptEditsMerge {

struct Side {
    QList<SnippetGroup> groups;
    AppSettings settings;
};

Side merged(const Side &library, const Side &copy, const Side &base);

} // namespace KeptEditsMerge
