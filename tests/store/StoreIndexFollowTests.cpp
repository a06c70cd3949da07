#include "StoreTestSupport.h"

#include "Matching/SnippetSearch.h"
#include "Matching/TriggerCheckIndex.h"

#include <QRandomGenerator>

using namespace StoreTesting;

namespace {

using StoreIndexFollow = StoreTest;

// A small library where triggers collide (within a group, across groups, across case rules),
// some snippets and one group are disabled and one id appears twice, so that an edit can hand a
// trigger to a snippet it shadowed.
QList<SnippetGroup> collidingLibrary(QRandomGenerator &random)
{
    const QStringList abbreviations{QStringLiteral("sig"), QStringLiteral("SIG"), QStringLiteral("addr"),
                                    QStringLiteral("caf\u00e9"), QStringLiteral("CAFE\u0301"), QStringLiteral("x")};
    QList<SnippetGroup> groups;
    for (int g = 0; g < 4; ++g) {
        SnippetGroup group = namedGroup(QStringLiteral("G%1").arg(g));
        group.enabled = g != 2;
        if (g == 3)
            group.prefix = QString();
        for (int i = 0; i < 12; ++i) {
            Snippet snippet = storedSnippet(abbreviations.at(random.bounded(int(abbreviations.size()))),
                                            QStringLiteral("text %1 meeting").arg(i));
            snippet.label = i % 3 ? QStringLiteral("Label %1").arg(i % 4) : QString();
            snippet.caseSensitive = random.bounded(2);
            snippet.adaptCase = random.bounded(4) == 0;
            snippet.enabled = random.bounded(6) != 0;
            group.snippets.append(snippet);
        }
        groups.append(group);
    }
    // Twins: one id, one value, one trigger; the later one holds the trigger.
    groups[0].snippets[5].enabled = true;
    groups[0].snippets[5].abbreviation = QStringLiteral("twin");
    groups[1].snippets[3] = groups[0].snippets[5];
    return groups;
}

// After any sequence of single-snippet edits the trigger index and the search see the library
// exactly as a store that indexed it afresh would.
TEST_F(StoreIndexFollow, SingleEditsLeaveTheIndexesAsARebuildWould)
{
    QRandomGenerator random(23);
    writeLibrary(document(collidingLibrary(random)));
    const auto store = open();
    const QStringList queries{QStringLiteral("sig"), QStringLiteral("meeting"), QStringLiteral("label 2"),
                              QStringLiteral("caf\u00e9"), QStringLiteral("x"), QStringLiteral("zq1")};
    // The search index exists from the start, so that every edit below is followed in it.
    ASSERT_FALSE(store->search(QStringLiteral("sig"), true).isEmpty());

    for (int step = 0; step < 300; ++step) {
        const QList<SnippetGroup> &groups = store->groups();
        // The first edit is of the earlier twin, which the trigger must not reach.
        const SnippetGroup &group = groups.at(step == 0 ? 0 : random.bounded(int(groups.size())));
        const int action = step == 0 ? 9 : random.bounded(10);
        if (action == 0 || group.snippets.isEmpty()) {
            store->updateSnippet(storedSnippet(QStringLiteral("new%1").arg(random.bounded(4))), group.id);
        } else {
            Snippet snippet = group.snippets.at(step == 0 ? 5 : random.bounded(int(group.snippets.size())));
            switch (action) {
            case 1: store->removeSnippet(snippet.id, group.id); break;
            case 2: snippet.enabled = !snippet.enabled; break;
            case 3: snippet.abbreviation = groups.at(0).snippets.value(0, snippet).abbreviation; break;
            case 4: snippet.caseSensitive = !snippet.caseSensitive; break;
            case 5: snippet.label += QStringLiteral(" meeting"); break;
            default: snippet.content += QStringLiteral(" zq%1").arg(step % 3); break;
            }
            if (action != 1)
                store->updateSnippet(snippet, group.id);
        }
        if (step % 50 == 49)
            store->addGroup(QStringLiteral("Added %1").arg(step));

        const Store::Matcher rebuilt = Store::Matcher::build(store->groups(), store->settings());
        const Store::Matcher followed = store->matcher();
        ASSERT_EQ(followed.exact(), rebuilt.exact()) << "step " << step;
        ASSERT_EQ(followed.insensitive(), rebuilt.insensitive()) << "step " << step;
        ASSERT_EQ(followed.maxLength(), rebuilt.maxLength()) << "step " << step;
        const QString &query = queries.at(step % queries.size());
        ASSERT_EQ(store->search(query, true), SnippetSearch::run(query, store->groups(), true)) << "step " << step;
        ASSERT_EQ(store->search(query, false, 5), SnippetSearch::run(query, store->groups(), false, 5))
            << "step " << step;
    }
}

// Typing edits one snippet key after key, and a search may come only after many of them, or after
// an edit of another snippet, an insert or a removal that moves the places of the others: every
// search and the trigger index see the library as it then is. The library is set, not read, so
// that an id held twice stays (the editor's copy written into a second group makes one too).
TEST_F(StoreIndexFollow, RunsOfEditsToOneSnippetReachTheSearchAndTheTriggers)
{
    QRandomGenerator random(31);
    writeLibrary(document({namedGroup(QStringLiteral("Empty"))}));
    const auto store = open();
    store->setGroups(collidingLibrary(random));
    ASSERT_FALSE(store->search(QStringLiteral("sig"), true).isEmpty());
    const QStringList queries{QStringLiteral("sig"), QStringLiteral("meeting"), QStringLiteral("twin"),
                              QStringLiteral("zq"), QStringLiteral("label")};

    qsizetype group = 0;
    qsizetype position = 5;
    for (int step = 0; step < 400; ++step) {
        const QList<SnippetGroup> groups = store->groups();
        const int action = random.bounded(20);
        if (action == 0 || groups.at(group).snippets.isEmpty()) {
            group = random.bounded(int(groups.size()));
            if (!groups.at(group).snippets.isEmpty())
                position = random.bounded(int(groups.at(group).snippets.size()));
            continue;
        }
        position = std::min(position, groups.at(group).snippets.size() - 1);
        Snippet snippet = groups.at(group).snippets.at(position);
        if (action == 1) {
            // Into another group under the same id, and later than the first.
            store->updateSnippet(snippet, groups.at((group + 1) % groups.size()).id);
        } else if (action == 2) {
            store->updateSnippet(storedSnippet(QStringLiteral("new%1").arg(step % 3)), groups.at(group).id);
        } else if (action == 3 && position > 0) {
            store->removeSnippet(groups.at(group).snippets.at(position - 1).id, groups.at(group).id);
            --position;
        } else {
            if (action == 4)
                snippet.abbreviation += QStringLiteral("s");
            else if (action == 5)
                snippet.label += QStringLiteral(" label");
            else
                snippet.content += QStringLiteral(" zq%1").arg(step % 4);
            store->updateSnippet(snippet, groups.at(group).id);
        }

        const Store::Matcher rebuilt = Store::Matcher::build(store->groups(), store->settings());
        ASSERT_EQ(store->matcher().exact(), rebuilt.exact()) << "step " << step;
        ASSERT_EQ(store->matcher().insensitive(), rebuilt.insensitive()) << "step " << step;
        if (random.bounded(8) == 0) {
            const QString &query = queries.at(random.bounded(int(queries.size())));
            ASSERT_EQ(store->search(query, true), SnippetSearch::run(query, store->groups(), true))
                << "step " << step << ": " << query.toStdString();
        }
    }
}

// The search index is made beside the main thread once the library is read or replaced, so the
// first search finds it ready; edits made while it is being made are followed in it, and edits
// after it arrived keep it (a search never has to make it again).
TEST_F(StoreIndexFollow, TheSearchIndexIsMadeBeforeTheFirstSearchAndFollowsEveryEdit)
{
    QRandomGenerator random(5);
    writeLibrary(document(collidingLibrary(random)));
    const auto store = open();
    ASSERT_TRUE(waitFor([&] { return store->isSearchIndexReady(); })) << "no index was made after the read";

    const auto sameAsAFreshSearch = [&](const char *when) {
        for (const QString &query : {QStringLiteral("sig"), QStringLiteral("meeting"), QStringLiteral("zebra"),
                                     QStringLiteral("label 2"), QStringLiteral("caf\u00e9")}) {
            EXPECT_EQ(store->search(query, true), SnippetSearch::run(query, store->groups(), true))
                << when << ": " << query.toStdString();
        }
    };

    // Replaced, then edited at once, before the new index can have arrived.
    store->setGroups(collidingLibrary(random));
    const SnippetGroup first = store->groups().first();
    Snippet edited = first.snippets.at(2);
    edited.content = QStringLiteral("a zebra crossing");
    store->updateSnippet(edited, first.id);
    store->removeSnippet(first.snippets.at(0).id, first.id);
    const QUuid added = store->addGroup(QStringLiteral("Added")).id;
    store->updateSnippet(storedSnippet(QStringLiteral("zeb"), QStringLiteral("zebra")), added);
    ASSERT_TRUE(waitFor([&] { return store->isSearchIndexReady(); })) << "no index was made after the change";
    sameAsAFreshSearch("edits made while the index was made");

    Snippet later = store->groups().at(1).snippets.at(4);
    later.label = QStringLiteral("zebra label");
    store->updateSnippet(later, store->groups().at(1).id);
    store->removeSnippet(store->groups().at(2).snippets.at(1).id, store->groups().at(2).id);
    EXPECT_TRUE(store->isSearchIndexReady()) << "an edit dropped the index";
    sameAsAFreshSearch("edits after the index was made");
}

// A search that comes while the index is being made (the library was just replaced and edited)
// takes that index once it is made, with the edits followed in it, and finds what a search of the
// library afresh finds.
TEST_F(StoreIndexFollow, ASearchBeforeTheIndexArrivesFindsWhatAFreshSearchFinds)
{
    QRandomGenerator random(9);
    writeLibrary(document(collidingLibrary(random)));
    const auto store = open();
    for (int round = 0; round < 3; ++round) {
        store->setGroups(collidingLibrary(random));
        const SnippetGroup first = store->groups().first();
        Snippet edited = first.snippets.at(3);
        edited.content = QStringLiteral("a zebra crossing");
        store->updateSnippet(edited, first.id);
        store->removeSnippet(first.snippets.at(1).id, first.id);
        store->updateSnippet(storedSnippet(QStringLiteral("zeb"), QStringLiteral("zebra")), first.id);
        ASSERT_FALSE(store->isSearchIndexReady());
        for (const QString &query : {QStringLiteral("zebra"), QStringLiteral("sig"), QStringLiteral("meeting")})
            EXPECT_EQ(store->search(query, true), SnippetSearch::run(query, store->groups(), true)) << query.toStdString();
        EXPECT_TRUE(store->isSearchIndexReady());
    }
}

// The triggers are arranged for the checks beside the main thread once the library is read or
// replaced, or the library's prefix changes, so quick add and the list of snippets find them
// ready; edits made while they are being arranged are followed, and the warnings are those of
// triggers arranged afresh.
TEST_F(StoreIndexFollow, TheTriggerChecksAreMadeBeforeTheFirstCheckAndFollowEveryEdit)
{
    QRandomGenerator random(7);
    writeLibrary(document(collidingLibrary(random)));
    const auto store = open();
    ASSERT_TRUE(waitFor([&] { return store->isTriggerChecksReady(); })) << "no checks were made after the read";

    const auto sameAsFreshChecks = [&](const char *when) {
        const TriggerCheckIndex fresh(store->groups(), store->settings());
        EXPECT_EQ(store->conflictingSnippetIDs(), fresh.conflictingSnippetIDs()) << when;
        const QUuid excluded = store->groups().first().snippets.value(0).id;
        std::vector<std::optional<QUuid>> groupIDs{std::nullopt};
        for (const SnippetGroup &group : store->groups())
            groupIDs.push_back(group.id);
        for (const QString &abbreviation : {QStringLiteral("sig"), QStringLiteral("SIG"), QStringLiteral("si"),
                                            QStringLiteral("caf\u00e9"), QStringLiteral("x"), QStringLiteral("twin"),
                                            QStringLiteral("zeb"), QStringLiteral("zebra")}) {
            for (const std::optional<QUuid> &groupID : groupIDs) {
                EXPECT_EQ(store->snippetsClaiming(abbreviation, groupID, excluded),
                          fresh.snippetsClaiming(abbreviation, groupID, excluded))
                    << when << ": " << abbreviation.toStdString();
                EXPECT_EQ(store->snippetsOverlapping(abbreviation, groupID, excluded),
                          fresh.snippetsOverlapping(abbreviation, groupID, excluded))
                    << when << ": " << abbreviation.toStdString();
            }
        }
    };

    // Replaced, then edited at once, before the new checks can have arrived.
    store->setGroups(collidingLibrary(random));
    const SnippetGroup first = store->groups().first();
    Snippet renamed = first.snippets.at(2);
    renamed.abbreviation = QStringLiteral("zeb");
    store->updateSnippet(renamed, first.id);
    store->removeSnippet(first.snippets.at(0).id, first.id);
    const QUuid added = store->addGroup(QStringLiteral("Added")).id;
    store->updateSnippet(storedSnippet(QStringLiteral("zebra"), QStringLiteral("crossing")), added);
    store->updateSnippet(storedSnippet(QStringLiteral("sig"), QStringLiteral("twice")), added);
    EXPECT_FALSE(store->isTriggerChecksReady());
    ASSERT_TRUE(waitFor([&] { return store->isTriggerChecksReady(); })) << "no checks were made after the change";
    sameAsFreshChecks("edits made while the checks were made");

    // Another library prefix files every trigger under another key.
    AppSettings settings = store->settings();
    settings.prefix = QStringLiteral(";");
    store->setSettings(settings);
    ASSERT_TRUE(waitFor([&] { return store->isTriggerChecksReady(); })) << "no checks were made after the prefix";
    sameAsFreshChecks("another prefix");

    Snippet later = store->groups().at(1).snippets.at(4);
    later.abbreviation = QStringLiteral("zebra");
    store->updateSnippet(later, store->groups().at(1).id);
    store->removeSnippet(store->groups().at(3).snippets.at(1).id, store->groups().at(3).id);
    EXPECT_TRUE(store->isTriggerChecksReady()) << "an edit dropped the checks";
    sameAsFreshChecks("edits after the checks were made");
}

} // namespace
