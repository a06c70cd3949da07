#pragma once

#include "Model/AppSettings.h"
#include "Matching/SearchHit.h"
#include "Model/SnippetGroup.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

// The trigger checks as a scan of the whole library, composing and comparing every trigger on
// every question: the reference the indexed checks are compared with.
namespace TriggerChecksReference {

QSet<QUuid> conflictingSnippetIDs(const QList<SnippetGroup> &groups, const AppSettings &settings);
QList<SearchHit> snippetsClaiming(const QString &abbreviation, const std::optional<QUuid> &groupID,
                                  const QUuid &excluding, const QList<SnippetGroup> &groups,
                                  const AppSettings &settings);
QList<SearchHit> snippetsOverlapping(const QString &abbreviation, const std::optional<QUuid> &groupID,
                                     const QUuid &excluding, const QList<SnippetGroup> &groups,
                                     const AppSettings &settings);

} // namespace TriggerChecksReference
