#pragma once

#include "Model/SnippetGroup.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <initializer_list>

#include <optional>

// Small libraries for tests: a snippet is made from its abbreviation and the flags that matter
// to the case under test; everything else gets a fresh id and harmless text.
namespace Fixtures {

enum Flag { CaseSensitive, AdaptCase, Disabled };

inline Snippet snippet(const QString &abbreviation, std::initializer_list<Flag> flags = {},
                       const QString &label = QString(), const QString &content = QString())
{
    Snippet s;
    s.id = QUuid::createUuid();
    s.abbreviation = abbreviation;
    s.label = label;
    s.content = content.isNull() ? QStringLiteral("expansion of ") + abbreviation : content;
    for (Flag flag : flags) {
        s.caseSensitive = s.caseSensitive || flag == CaseSensitive;
        s.adaptCase = s.adaptCase || flag == AdaptCase;
        s.enabled = s.enabled && flag != Disabled;
    }
    return s;
}

inline SnippetGroup group(const QList<Snippet> &snippets, std::optional<QString> prefix = std::nullopt,
                          bool enabled = true, const QString &name = QStringLiteral("Group"))
{
    SnippetGroup g;
    g.id = QUuid::createUuid();
    g.name = name;
    g.enabled = enabled;
    g.snippets = snippets;
    g.prefix = std::move(prefix);
    return g;
}

} // namespace Fixtures
