#include "Model/DuplicateIDs.h"

#include <QHash>
#include <QSet>

namespace DuplicateIDs {

namespace {

// An id no record holds yet, made from `id` and how many records held it before.
QUuid freshID(const QUuid &id, QHash<QUuid, int> &twins, const QSet<QUuid> &taken)
{
    QUuid candidate;
    do {
        const int twin = ++twins[id];
        candidate = QUuid::createUuidV5(id, QString::number(twin));
    } while (taken.contains(candidate));
    return candidate;
}

} // namespace

Renewed renew(QList<SnippetGroup> &groups)
{
    Renewed renewed;
    QSet<QUuid> groupIDs;
    QSet<QUuid> snippetIDs;
    qsizetype snippetCount = 0;
    for (const SnippetGroup &group : std::as_const(groups))
        snippetCount += group.snippets.size();
    groupIDs.reserve(groups.size());
    snippetIDs.reserve(snippetCount);
    QHash<QUuid, int> twins;
    // Reading costs a set insertion per record; the lists are detached only for a twin.
    for (qsizetype g = 0; g < groups.size(); ++g) {
        if (groupIDs.contains(groups.at(g).id)) {
            groups[g].id = freshID(groups.at(g).id, twins, groupIDs);
            ++renewed.groups;
        }
        groupIDs.insert(groups.at(g).id);
        for (qsizetype s = 0; s < groups.at(g).snippets.size(); ++s) {
            const QUuid id = groups.at(g).snippets.at(s).id;
            if (snippetIDs.contains(id)) {
                groups[g].snippets[s].id = freshID(id, twins, snippetIDs);
                ++renewed.snippets;
            }
            snippetIDs.insert(groups.at(g).snippets.at(s).id);
        }
    }
    return renewed;
}

} // namespace DuplicateIDs
