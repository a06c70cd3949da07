#include "SmallDisk.h"
#include "StoreTestSupport.h"

#include <QMultiMap>
#include <QSignalSpy>

using namespace StoreTesting;

namespace {

const QString keptPrefix = QStringLiteral("ortix-backup-unsaved-at-quit-");
const QString broughtBackPrefix = QStringLiteral("ortix-backup-brought-back-");

// A run that quit with edits the library file could not take (another machine had written it
// meanwhile), so they went to the copy kept at quit; the file holds the other machine's version.
class StoreKeptEdits : public StoreTest {
public:
    QString copy;
    SnippetGroup work = namedGroup(QStringLiteral("Work"), {QStringLiteral("sig")});
    Snippet addr = storedSnippet(QStringLiteral("addr"), QStringLiteral("1 Main Street"));
    Snippet other = storedSnippet(QStringLiteral("other"));

    void SetUp() override
    {
        StoreTest::SetUp();
        writeLibrary(document({work}));
        {
            const auto earlier = open();
            earlier->updateSnippet(addr, work.id);
            earlier->addGroup(QStringLiteral("Mine"));
            SnippetGroup theirWork = work;
            theirWork.snippets.append(other);
            writeLibrary(document({theirWork, namedGroup(QStringLiteral("Theirs"))}));
            std::optional<Store::UnsavedAtQuit> unsaved;
            ASSERT_FALSE(earlier->saveAtQuit(&unsaved).didSave());
            ASSERT_TRUE(unsaved && unsaved->copy);
            copy = *unsaved->copy;
        }
        ASSERT_TRUE(QFileInfo(copy).fileName().startsWith(keptPrefix));
    }
};

TEST_F(StoreKeptEdits, BringingThemBackKeepsBothSidesAndOnlyThenMovesTheCopyAside)
{
    const auto store = open();
    EXPECT_EQ(store->keptEditsFromQuit(), QStringList{copy});
    EXPECT_EQ(namesOf(store->groups()), (QStringList{QStringLiteral("Work"), QStringLiteral("Theirs")}));
    const QByteArray copied = readBytes(copy);
    QSignalSpy changed(store.get(), &Store::keptEditsFromQuitChanged);

    EXPECT_EQ(store->bringBackKeptEdits(copy), saved);

    // Nothing the other machine wrote is dropped, and every edit kept at quit is back.
    const StoreData onDisk = readLibrary(libraryFile);
    EXPECT_EQ(onDisk.groups, store->groups());
    EXPECT_EQ(namesOf(onDisk.groups),
              (QStringList{QStringLiteral("Work"), QStringLiteral("Theirs"), QStringLiteral("Mine")}));
    QStringList abbreviations;
    for (const Snippet &snippet : onDisk.groups[0].snippets)
        abbreviations.append(snippet.abbreviation);
    EXPECT_EQ(abbreviations, (QStringList{QStringLiteral("sig"), QStringLiteral("other"), QStringLiteral("addr")}));
    // The copy is kept, whole, under a name that is no longer offered.
    EXPECT_FALSE(QFileInfo::exists(copy));
    const QStringList kept = filesStartingWith(QFileInfo(copy).path(), broughtBackPrefix);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(readBytes(QDir(QFileInfo(copy).path()).filePath(kept[0])), copied);
    EXPECT_TRUE(store->keptEditsFromQuit().isEmpty());
    EXPECT_EQ(changed.size(), 1);
    EXPECT_TRUE(open()->keptEditsFromQuit().isEmpty());
}

// Until the library file holds the edits, the copy is where they are: it stays, and stays offered.
TEST_F(StoreKeptEdits, ACopyStaysWhileItsEditsAreNotSaved)
{
    const auto store = open();
    // The other machine writes again before the edits are brought back.
    const QByteArray theirs = document({namedGroup(QStringLiteral("Later"))}).encode();
    writeBytes(libraryFile, theirs);
    EXPECT_EQ(store->bringBackKeptEdits(copy), blockedByRemoteChange);
    EXPECT_EQ(readBytes(libraryFile), theirs);
    EXPECT_TRUE(QFileInfo::exists(copy));
    EXPECT_EQ(store->keptEditsFromQuit(), QStringList{copy});
    // Latched: a second try changes nothing either.
    EXPECT_EQ(store->bringBackKeptEdits(copy), blockedByRemoteChange);
    EXPECT_TRUE(filesStartingWith(QFileInfo(copy).path(), broughtBackPrefix).isEmpty());

    // A copy that is not a library says why, and is offered still.
    writeBytes(copy, "{\n  \"groups\": [\n    {\"name\": 3}\n");
    const auto fresh = open();
    const Store::SaveOutcome outcome = fresh->bringBackKeptEdits(copy);
    const auto *failed = outcome.as<Store::SaveOutcome::Failed>();
    ASSERT_NE(failed, nullptr);
    EXPECT_TRUE(failed->message.startsWith(QStringLiteral("The library file %1 is not a valid library: not valid JSON").arg(copy)))
        << failed->message.toStdString();
    EXPECT_TRUE(failed->message.contains(QStringLiteral("line 4"))) << failed->message.toStdString();
    EXPECT_EQ(fresh->keptEditsFromQuit(), QStringList{copy});
}

// On a full disk the edits reach the library only in memory: the copy stays, is offered again,
// and a second try once there is room brings nothing in twice.
TEST_F(StoreKeptEdits, ACopyStaysUntilTheLibraryOnAFullDiskTakesItsEdits)
{
    const QByteArray theirs = readBytes(libraryFile);
    SmallDisk disk(libraryFolder, 1024 * 1024);
    if (!disk.isMounted())
        GTEST_SKIP() << "cannot mount a small disk: " << disk.whyNotMounted().toStdString();
    writeBytes(libraryFile, theirs);
    const auto store = open();
    disk.fill();

    const Store::SaveOutcome full = store->bringBackKeptEdits(copy);
    const auto *failed = full.as<Store::SaveOutcome::Failed>();
    ASSERT_NE(failed, nullptr);
    EXPECT_TRUE(failed->message.contains(QStringLiteral("No space left on device"))) << failed->message.toStdString();
    EXPECT_EQ(readBytes(libraryFile), theirs);
    EXPECT_TRUE(QFileInfo::exists(copy));
    EXPECT_EQ(store->keptEditsFromQuit(), QStringList{copy});

    disk.makeRoom();
    EXPECT_EQ(store->bringBackKeptEdits(copy), saved);
    const StoreData onDisk = readLibrary(libraryFile);
    EXPECT_EQ(namesOf(onDisk.groups),
              (QStringList{QStringLiteral("Work"), QStringLiteral("Theirs"), QStringLiteral("Mine")}));
    EXPECT_EQ(onDisk.groups[0].snippets.size(), 3);
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_EQ(filesStartingWith(QFileInfo(copy).path(), broughtBackPrefix).size(), 1);
}

TEST_F(StoreKeptEdits, ADismissedCopyStaysOnDiskAndIsNotOfferedAgain)
{
    {
        const auto store = open();
        store->dismissKeptEdits(copy);
        EXPECT_TRUE(store->keptEditsFromQuit().isEmpty());
    }
    EXPECT_TRUE(QFileInfo::exists(copy));
    EXPECT_TRUE(open()->keptEditsFromQuit().isEmpty());

    // A later quit's copy is offered all the same; so is one in the support folder, where quitting
    // put it before it went to the state folder.
    const QString later = QDir(supportFolder).filePath(keptPrefix + QStringLiteral("2031-01-01-000000-000.json"));
    writeLibraryTo(later, document({namedGroup(QStringLiteral("Later"))}));
    EXPECT_EQ(open()->keptEditsFromQuit(), QStringList{later});
    QFile::remove(later);
}

// The copy says what it was made from: another computer's edit of "addr" and its deletion of
// "sig" since then stand, and only the snippet added before quitting comes back. A copy written
// before copies said so (no base) is still brought back whole, nothing dropped.
TEST_F(StoreTest, BringingBackTakesOnlyWhatWasEditedOnTopOfTheLastSave)
{
    Snippet addr = storedSnippet(QStringLiteral("addr"), QStringLiteral("Old Street 1"));
    const Snippet sig = storedSnippet(QStringLiteral("sig"), QStringLiteral("Best regards"));
    SnippetGroup work = namedGroup(QStringLiteral("Work"));
    work.snippets = {addr, sig};
    writeLibrary(document({work}));
    QString copy;
    {
        const auto earlier = open();
        earlier->updateSnippet(storedSnippet(QStringLiteral("note"), QStringLiteral("kept at quit")), work.id);
        SnippetGroup theirs = work;
        theirs.snippets = {addr};
        theirs.snippets[0].content = QStringLiteral("New Avenue 9");
        writeLibrary(document({theirs}));
        std::optional<Store::UnsavedAtQuit> unsaved;
        ASSERT_FALSE(earlier->saveAtQuit(&unsaved).didSave());
        ASSERT_TRUE(unsaved && unsaved->copy);
        copy = *unsaved->copy;
    }
    // Readable as a library by any version of the program.
    EXPECT_EQ(readLibrary(copy).groups.first().snippets.size(), 3);
    const auto expansions = [&] {
        QMultiMap<QString, QString> found;
        for (const SnippetGroup &group : readLibrary(libraryFile).groups) {
            for (const Snippet &snippet : group.snippets)
                found.insert(snippet.abbreviation, snippet.content);
        }
        return found;
    };

    EXPECT_EQ(open()->bringBackKeptEdits(copy), saved);
    EXPECT_EQ(expansions(), (QMultiMap<QString, QString>{{QStringLiteral("addr"), QStringLiteral("New Avenue 9")},
                                                         {QStringLiteral("note"), QStringLiteral("kept at quit")}}));

    const QString withoutBase = QDir(supportFolder).filePath(keptPrefix + QStringLiteral("2026-01-01-000000-000.json"));
    SnippetGroup oldCopy = work;
    oldCopy.snippets = {addr};
    writeLibraryTo(withoutBase, document({oldCopy}));
    EXPECT_EQ(open()->bringBackKeptEdits(withoutBase), saved);
    EXPECT_EQ(expansions(), (QMultiMap<QString, QString>{{QStringLiteral("addr"), QStringLiteral("New Avenue 9")},
                                                         {QStringLiteral("addr"), QStringLiteral("Old Street 1")},
                                                         {QStringLiteral("note"), QStringLiteral("kept at quit")}}));
}

} // namespace
