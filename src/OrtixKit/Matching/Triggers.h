#pragma once

#include "Model/AppSettings.h"
#include "Model/Snippet.h"
#include "Model/SnippetGroup.h"
#include "Matching/StoreMatcher.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// The trigger rule: a snippet is typed as its group's prefix (the library's prefix when the group
// has none of its own) followed by its abbreviation. The Store forwards to these with its groups,
// settings and current matcher.
namespace Triggers {

// The group's own prefix when it has one, even an empty one; else the library's.
QString prefix(const SnippetGroup &group, const AppSettings &settings);

// The prefix in force for the first group with `groupID`; the library's for no id or an unknown one.
QString prefix(const std::optional<QUuid> &groupID, const QList<SnippetGroup> &groups,
               const AppSettings &settings);

QString trigger(const Snippet &snippet, const SnippetGroup &group, const AppSettings &settings);

// The snippet a nested reference names: by its full trigger, by its abbreviation under the
// library's prefix, or by the bare abbreviation of any snippet of an enabled group (a disabled
// snippet included, so a snippet kept only for nesting can still be reached).
std::optional<Snippet> snippet(const QString &abbreviation, const StoreMatcher &matcher,
                               const QList<SnippetGroup> &groups, const AppSettings &settings);

} // namespace Triggers
