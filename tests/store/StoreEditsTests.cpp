#include "StoreTestSupport.h"

#include <QSignalSpy>

using namespace StoreTesting;

namespace {

using StoreEdits = StoreTest;

QStringList abbreviationsOf(const SnippetGroup &group)
{
    QStringList abbreviations;
    for (const Snippet &snippet : group.snippets)
        abbreviations.append(snippet.abbreviation);
    return abbreviations;
}

TEST_F(StoreEdits, GroupsAreAddedAtTheEndAndRemovedById)
{
    const auto store = open();
    QSignalSpy changes(store.get(), &Store::groupsChanged);
    const SnippetGroup first = store->addGroup(QStringLiteral("Work"));
    const SnippetGroup second = store->addGroup(QStringLiteral("Work"));
    EXPECT_NE(first.id, second.id);
    EXPECT_TRUE(first.enabled);
    EXPECT_FALSE(first.prefix.has_value());
    EXPECT_EQ(store->groups(), (QList<SnippetGroup>{first, second}));
    EXPECT_EQ(store->groupIndex(second.id), 1);
    EXPECT_FALSE(store->groupIndex(QUuid::createUuid()).has_value());

    // Removing an unknown id still assigns, so it still saves.
    store->removeGroup(QUuid::createUuid());
    EXPECT_EQ(store->groups().size(), 2);
    store->removeGroup(first.id);
    EXPECT_EQ(store->groups(), QList<SnippetGroup>{second});
    EXPECT_EQ(changes.count(), 4);
    EXPECT_TRUE(waitFor([&] { return QFileInfo::exists(libraryFile); }));
    EXPECT_EQ(readLibrary(libraryFile).groups, store->groups());
}

TEST_F(StoreEdits, SnippetsAreReplacedInPlaceAppendedOrRemovedFromTheirGroupOnly)
{
    const Snippet shared = storedSnippet(QStringLiteral("shared"));
    SnippetGroup a = namedGroup(QStringLiteral("A"), {QStringLiteral("one"), QStringLiteral("two")});
    SnippetGroup b = namedGroup(QStringLiteral("B"));
    a.snippets.append(shared);
    writeLibrary(document({a, b}));
    const auto store = open();
    // Twins read from a file get ids of their own; one made here keeps the id it is given.
    store->updateSnippet(shared, b.id);
    QSignalSpy changes(store.get(), &Store::groupsChanged);

    Snippet edited = a.snippets[0];
    edited.content = QStringLiteral("changed");
    store->updateSnippet(edited, a.id);
    EXPECT_EQ(store->groups()[0].snippets[0].content, QStringLiteral("changed"));
    EXPECT_EQ(store->groups()[0].snippets[0].modifiedAt, a.snippets[0].modifiedAt) << "stored unchanged";

    store->updateSnippet(storedSnippet(QStringLiteral("three")), a.id);
    EXPECT_EQ(abbreviationsOf(store->groups()[0]),
              (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("shared"),
                           QStringLiteral("three")}));

    store->updateSnippet(storedSnippet(QStringLiteral("lost")), QUuid::createUuid());
    EXPECT_EQ(changes.count(), 2) << "an unknown group changes nothing at all";

    store->removeSnippet(shared.id, b.id);
    EXPECT_TRUE(store->groups()[1].snippets.isEmpty());
    EXPECT_TRUE(abbreviationsOf(store->groups()[0]).contains(QStringLiteral("shared")));
    EXPECT_EQ(store->allSnippets().size(), 4);
}

TEST_F(StoreEdits, AGroupPrefixIsCleanedAndNeverStoredEmpty)
{
    const auto store = open();
    const SnippetGroup group = store->addGroup(QStringLiteral("G"));
    store->updateSnippet(storedSnippet(QStringLiteral("sig")), group.id);
    QSignalSpy changes(store.get(), &Store::groupsChanged);

    struct Step {
        std::optional<QString> argument;
        std::optional<QString> stored;
        int changesAfter;
    } steps[] = {
        {QStringLiteral("  ;;x"), QStringLiteral(";;"), 1},
        {QStringLiteral(";;"), QStringLiteral(";;"), 1},   // cleans to the current prefix: no change
        {QStringLiteral("abc"), std::nullopt, 2},
        {QStringLiteral("!"), QStringLiteral("!"), 3},
        {QString(), std::nullopt, 4},
        {std::nullopt, std::nullopt, 4},
    };
    for (const Step &step : steps) {
        store->setPrefix(step.argument, group.id);
        EXPECT_EQ(store->groups()[0].prefix, step.stored) << step.argument.value_or(QStringLiteral("<none>")).toStdString();
        EXPECT_EQ(changes.count(), step.changesAfter);
    }
    store->setPrefix(QStringLiteral("!"), group.id);
    EXPECT_TRUE(store->matcher().match(QStringLiteral("!sig")).has_value());
    EXPECT_EQ(store->prefix(group.id), QStringLiteral("!"));
    EXPECT_EQ(store->prefix(std::optional<QUuid>()), QStringLiteral("\\"));
    EXPECT_EQ(store->prefix(QUuid::createUuid()), QStringLiteral("\\"));
    EXPECT_EQ(store->trigger(store->groups()[0].snippets[0], store->groups()[0]), QStringLiteral("!sig"));
    store->setPrefix(QUuid::createUuid().toString(), QUuid::createUuid());
    EXPECT_EQ(changes.count(), 5);
}

TEST_F(StoreEdits, EveryEditReindexesAtOnce)
{
    const auto store = open();
    const SnippetGroup group = store->addGroup(QStringLiteral("G"));
    Snippet sig = storedSnippet(QStringLiteral("sig"));
    store->updateSnippet(sig, group.id);
    EXPECT_TRUE(store->matcher().match(QStringLiteral("\\sig")).has_value());
    EXPECT_EQ(store->snippet(QStringLiteral("sig")), sig);
    sig.enabled = false;
    store->updateSnippet(sig, group.id);
    EXPECT_FALSE(store->matcher().match(QStringLiteral("\\sig")).has_value());
    EXPECT_EQ(store->snippet(QStringLiteral("sig")), sig) << "nested references reach disabled snippets";
    store->removeGroup(group.id);
    EXPECT_EQ(store->matcher().maxLength(), 0);
    EXPECT_FALSE(store->snippet(QStringLiteral("sig")).has_value());
}

TEST_F(StoreEdits, ExpansionsAreCountedOnTheDeviceNotInTheFile)
{
    writeLibrary(document({namedGroup(QStringLiteral("A"))}));
    const QByteArray before = readBytes(libraryFile);
    {
        const auto store = open();
        QSignalSpy counted(store.get(), &Store::expansionCountChanged);
        for (int index = 0; index < 3; ++index)
            store->recordExpansion();
        EXPECT_EQ(store->expansionCount(), 0) << "counted on the main queue, later";
        ASSERT_TRUE(waitFor([&] { return counted.count() == 3; }));
        EXPECT_EQ(store->expansionCount(), 3);
        QTest::qWait(600);
        EXPECT_EQ(readBytes(libraryFile), before);
    }
    // A burst of expansions reaches the device's preferences in one write, later; closing the
    // store before then keeps every one of them.
    EXPECT_EQ(defaults.intValue(Store::DeviceStateKey::expansionCount), 3);
    EXPECT_EQ(readBytes(libraryFile), before);
    EXPECT_EQ(open()->expansionCount(), 3);
}

TEST_F(StoreEdits, ExpansionsCanBeRecordedFromAnyThread)
{
    const auto store = open();
    std::thread worker([&] { store->recordExpansion(); });
    worker.join();
    EXPECT_TRUE(waitFor([&] { return store->expansionCount() == 1; }));
}

TEST(StoreStarterGroup, HoldsTheExamplesInOrderWithTheCallersTexts)
{
    const SnippetGroup withoutEmail = Store::starterGroup(
        QStringLiteral("Examples"), QStringLiteral("Signature"), QStringLiteral("Anna"),
        QStringLiteral("Date"), QStringLiteral("ISO"), QStringLiteral("Form"), QStringLiteral("Dear %fill:name%"),
        std::nullopt, QStringLiteral("E-mail"));
    EXPECT_EQ(abbreviationsOf(withoutEmail),
              (QStringList{QStringLiteral("sig"), QStringLiteral("oggi"), QStringLiteral("ts"), QStringLiteral("mod")}));
    EXPECT_EQ(withoutEmail.name, QStringLiteral("Examples"));
    EXPECT_TRUE(withoutEmail.enabled);
    EXPECT_FALSE(withoutEmail.prefix.has_value());
    EXPECT_EQ(withoutEmail.snippets[0].content, QStringLiteral("Anna"));
    EXPECT_EQ(withoutEmail.snippets[0].label, QStringLiteral("Signature"));
    EXPECT_EQ(withoutEmail.snippets[1].content, QStringLiteral("%date:dd/MM/yyyy%"));
    EXPECT_EQ(withoutEmail.snippets[2].content, QStringLiteral("%date:yyyy-MM-dd HH:mm%"));
    EXPECT_EQ(withoutEmail.snippets[3].content, QStringLiteral("Dear %fill:name%"));
    QSet<QUuid> ids{withoutEmail.id};
    for (const Snippet &snippet : withoutEmail.snippets) {
        EXPECT_TRUE(snippet.caseSensitive && !snippet.adaptCase && snippet.enabled);
        EXPECT_TRUE(snippet.createdAt.isValid());
        EXPECT_EQ(snippet.createdAt, snippet.modifiedAt);
        ids.insert(snippet.id);
    }
    EXPECT_EQ(ids.size(), 5);

    const SnippetGroup withEmptyEmail = Store::starterGroup(
        QStringLiteral("Examples"), {}, {}, {}, {}, {}, {}, QString(), QStringLiteral("E-mail"));
    ASSERT_EQ(withEmptyEmail.snippets.size(), 5);
    EXPECT_EQ(withEmptyEmail.snippets[0].abbreviation, QStringLiteral("em"));
    EXPECT_EQ(withEmptyEmail.snippets[0].content, QString());
    EXPECT_EQ(withEmptyEmail.snippets[0].label, QStringLiteral("E-mail"));
}

} // namespace
