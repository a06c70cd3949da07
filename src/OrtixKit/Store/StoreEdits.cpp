#include "Store/Store.h"

#include "Matching/SnippetSearchIndex.h"
#include "Matching/TriggerCheckIndex.h"

// Every edit builds the new list of groups and assigns it once, so observers see one change, one
// debounced save follows and the indexes are up to date before the edit returns. An edit of one
// snippet is followed in the indexes; any other change makes them again.

QList<Snippet> Store::allSnippets() const
{
    QList<Snippet> snippets;
    for (const SnippetGroup &group : m_groups)
        snippets += group.snippets;
    return snippets;
}

qsizetype Store::snippetCount() const
{
    qsizetype count = 0;
    for (const SnippetGroup &group : m_groups)
        count += group.snippets.size();
    return count;
}

std::optional<qsizetype> Store::groupIndex(const QUuid &groupID) const
{
    for (qsizetype index = 0; index < m_groups.size(); ++index) {
        if (m_groups[index].id == groupID)
            return index;
    }
    return std::nullopt;
}

SnippetGroup Store::addGroup(const QString &name)
{
    SnippetGroup group;
    group.id = QUuid::createUuid();
    group.name = name;
    group.enabled = true;
    QList<SnippetGroup> groups = m_groups;
    groups.append(group);
    m_groups = groups;
    scheduleSave();
    // An empty group adds no trigger; the search index only learns of the group.
    SearchIndexEdit appended;
    appended.kind = SearchIndexEdit::Kind::appendGroup;
    followInSearchIndex(appended);
    followInTriggerChecks(TriggerChecksEdit{m_groups, std::nullopt});
    Q_EMIT groupsChanged(m_groups);
    return group;
}

void Store::removeGroup(const QUuid &groupID)
{
    QList<SnippetGroup> groups = m_groups;
    groups.removeIf([&](const SnippetGroup &group) { return group.id == groupID; });
    setGroups(groups);
}

void Store::updateSnippet(const Snippet &snippet, const QUuid &groupID)
{
    const std::optional<qsizetype> index = groupIndex(groupID);
    if (!index)
        return;
    QList<SnippetGroup> groups = m_groups;
    QList<Snippet> &snippets = groups[*index].snippets;
    const auto existing = std::find_if(snippets.begin(), snippets.end(),
                                       [&](const Snippet &s) { return s.id == snippet.id; });
    SnippetEdit edit{*index, existing - snippets.begin(), std::nullopt, snippet};
    if (existing != snippets.end()) {
        edit.before = *existing;
        *existing = snippet;
    } else {
        snippets.append(snippet);
    }
    publishEdit(groups, edit);
}

void Store::removeSnippet(const QUuid &snippetID, const QUuid &groupID)
{
    const std::optional<qsizetype> index = groupIndex(groupID);
    if (!index)
        return;
    const QList<Snippet> &snippets = m_groups.at(*index).snippets;
    const auto first = std::find_if(snippets.cbegin(), snippets.cend(),
                                    [&](const Snippet &s) { return s.id == snippetID; });
    QList<SnippetGroup> groups = m_groups;
    const qsizetype removed = groups[*index].snippets.removeIf([&](const Snippet &s) { return s.id == snippetID; });
    if (removed == 1)
        publishEdit(groups, SnippetEdit{*index, first - snippets.cbegin(), *first, std::nullopt});
    else
        setGroups(groups);
}

void Store::setPrefix(const std::optional<QString> &prefix, const QUuid &groupID)
{
    const std::optional<qsizetype> index = groupIndex(groupID);
    if (!index)
        return;
    // A group prefix is never stored empty: clearing it hands the group back to the library's
    // prefix, where an empty stored prefix would make its triggers bare abbreviations.
    std::optional<QString> cleaned;
    if (prefix) {
        const QString text = AppSettings::cleanedPrefix(*prefix);
        if (!text.isEmpty())
            cleaned = text;
    }
    if (m_groups.at(*index).prefix == cleaned)
        return;
    QList<SnippetGroup> groups = m_groups;
    groups[*index].prefix = cleaned;
    setGroups(groups);
}

void Store::mergeImported(const QList<SnippetGroup> &imported)
{
    QList<SnippetGroup> groups = m_groups;
    for (const SnippetGroup &group : imported) {
        const auto sameName = std::find_if(groups.begin(), groups.end(),
                                           [&](const SnippetGroup &g) { return g.name == group.name; });
        if (sameName != groups.end())
            *sameName = group;
        else
            groups.append(group);
    }
    // The other version may hold records of this one under ids that now name something else
    // here (a group renamed there): the records already here keep their ids.
    renewDuplicateIDs(groups);
    setGroups(groups);
}

void Store::recordExpansion()
{
    // Always queued, also on the main thread, so the count changes in call order between events.
    QMetaObject::invokeMethod(
        this,
        [this] {
            ++m_expansionCount;
            m_expansionCountUnwritten = true;
            // A save already waiting takes the count along.
            if (!m_saveTimer.isActive())
                m_saveTimer.start(expansionCountWriteDelay);
            Q_EMIT expansionCountChanged(m_expansionCount);
        },
        Qt::QueuedConnection);
}

SnippetGroup Store::starterGroup(const QString &name, const QString &signatureLabel,
                                 const QString &signatureText, const QString &dateLabel,
                                 const QString &isoLabel, const QString &formLabel,
                                 const QString &formText, const std::optional<QString> &email,
                                 const QString &emailLabel)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto example = [&](const QString &abbreviation, const QString &content,
                             const QString &label) {
        Snippet snippet;
        snippet.id = QUuid::createUuid();
        snippet.abbreviation = abbreviation;
        snippet.content = content;
        snippet.label = label;
        snippet.caseSensitive = true;
        snippet.adaptCase = false;
        snippet.enabled = true;
        snippet.createdAt = now;
        snippet.modifiedAt = now;
        return snippet;
    };
    SnippetGroup group;
    group.id = QUuid::createUuid();
    group.name = name;
    group.enabled = true;
    if (email)
        group.snippets.append(example(QStringLiteral("em"), *email, emailLabel));
    group.snippets.append(example(QStringLiteral("sig"), signatureText, signatureLabel));
    group.snippets.append(example(QStringLiteral("oggi"), QStringLiteral("%date:dd/MM/yyyy%"), dateLabel));
    group.snippets.append(example(QStringLiteral("ts"), QStringLiteral("%date:yyyy-MM-dd HH:mm%"), isoLabel));
    group.snippets.append(example(QStringLiteral("mod"), formText, formLabel));
    return group;
}
