#pragma once

#include "Model/AppSettings.h"
#include "Matching/SearchHit.h"
#include "Model/SnippetGroup.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

// Warnings about triggers for the library manager and quick add; every hit has score 0 and the
// results keep library order. Each call here arranges the whole library for one question: the
// Store keeps a TriggerCheckIndex of its library instead, which answers the same.
namespace TriggerChecks {

// Snippets that share a trigger as the index keys it (lower-cased unless typed in exact case):
// typed in that form, only one of them can expand.
QSet<QUuid> conflictingSnippetIDs(const QList<SnippetGroup> &groups, const AppSettings &settings);

// Snippets, enabled or not, whose trigger is exactly (case included) the trigger `abbreviation`
// would have in the group `groupID`; the snippet being edited is left out.
QList<SearchHit> snippetsClaiming(const QString &abbreviation, const std::optional<QUuid> &groupID,
                                  const QUuid &excluding, const QList<SnippetGroup> &groups,
                                  const AppSettings &settings);

// Enabled triggers that start that trigger or that it starts, ignoring case: with immediate
// expansion the shorter one fires before the longer can be typed.
QList<SearchHit> snippetsOverlapping(const QString &abbreviation, const std::optional<QUuid> &groupID,
                                     const QUuid &excluding, const QList<SnippetGroup> &groups,
                                     const AppSettings &settings);

} // namespace TriggerChecks
