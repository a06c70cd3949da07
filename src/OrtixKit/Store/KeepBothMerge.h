#pragma once

#include "Model/SnippetGroup.h"

#include <QList>
#include <QSet>
#include <QUuid>

// Bringing another version of the library into this one without losing either: nothing of the
// current library is replaced or removed, and everything of the other version that the current
// one lacks is added.
namespace KeepBothMerge {

// `current` with what `other` adds. A group of `other` joins the current group of the same id,
// else of the same name, else it is appended. A snippet already there as it is (same id, same
// content) is not repeated; one whose id is there with other content is added beside it under a
// new id, so both versions stay for the user to choose from. The current groups keep their names,
// prefixes and switches.
QList<SnippetGroup> merged(const QList<SnippetGroup> &current, const QList<SnippetGroup> &other);

// The group of `groups` that stands for `group` of another version: the same id, else the same
// name; none when there is neither.
SnippetGroup *counterpart(QList<SnippetGroup> &groups, const SnippetGroup &group);

// `id`, or a new one when `taken` holds it already; taken from then on.
QUuid ownID(QSet<QUuid> &taken, const QUuid &id);

} // namespace KeepBothMerge
