#include "Matching/TriggerCheckIndex.h"

#include "TriggerChecksReference.h"

#include <QRandomGenerator>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// Triggers that try the keys: capitals, precomposed and decomposed accents, marks that compose
// with no letter (which a shorter trigger would cut in two), a dotted capital I, scripts other
// than Latin, sigils, and words that start one another.
const QStringList words{
    QStringLiteral("sig"),       QStringLiteral("Sig"),        QStringLiteral("SIGN"),
    QStringLiteral("signature"), QStringLiteral("caf"),        QStringLiteral("cafe"),
    QStringLiteral("caf\u00e9"), QStringLiteral("CAFE\u0301"), QStringLiteral("\u0130st"),
    QStringLiteral("\u041f\u0440\u0438"), QStringLiteral("x\u0308y"), QStringLiteral("x"),
    QStringLiteral("x\u20dd"),  QStringLiteral("X\u20ddyz"),
    QStringLiteral("meet"),      QStringLiteral("meeting"),    QStringLiteral(";sig"),
};
const QList<std::optional<QString>> groupPrefixes{std::nullopt, std::nullopt, QStringLiteral(";"), QString(),
                                                  QStringLiteral("\u00b7"), QStringLiteral("\\")};

Snippet randomSnippet(QRandomGenerator &random)
{
    Snippet snippet;
    snippet.id = QUuid::createUuid();
    snippet.abbreviation = random.bounded(12) ? words.at(random.bounded(int(words.size()))) : QString();
    if (random.bounded(3) == 0)
        snippet.abbreviation += QString::number(random.bounded(3));
    snippet.caseSensitive = random.bounded(2);
    snippet.adaptCase = random.bounded(4) == 0;
    snippet.enabled = random.bounded(6) != 0;
    snippet.content = QStringLiteral("text");
    return snippet;
}

QList<SnippetGroup> randomLibrary(QRandomGenerator &random, int snippetCount)
{
    QList<SnippetGroup> groups;
    for (int i = 0; i < snippetCount; ++i) {
        if (groups.isEmpty() || random.bounded(25) == 0) {
            SnippetGroup group;
            group.id = QUuid::createUuid();
            group.name = QStringLiteral("Group %1").arg(groups.size());
            group.enabled = random.bounded(5) != 0;
            group.prefix = groupPrefixes.at(random.bounded(int(groupPrefixes.size())));
            groups.append(group);
        }
        groups.last().snippets.append(randomSnippet(random));
    }
    return groups;
}

// Every question the editor asks of a snippet, for every word under the library's prefix and for
// a sample of the library's snippets (each in its own group, in none, and in a group that is gone).
void expectSameAnswers(const TriggerCheckIndex &index, const QList<SnippetGroup> &groups, const AppSettings &settings,
                       QRandomGenerator &random)
{
    ASSERT_EQ(index.conflictingSnippetIDs(), TriggerChecksReference::conflictingSnippetIDs(groups, settings));
    const QUuid none = QUuid::createUuid();
    for (const QString &word : words) {
        ASSERT_EQ(index.snippetsClaiming(word, std::nullopt, none),
                  TriggerChecksReference::snippetsClaiming(word, std::nullopt, none, groups, settings))
            << word.toStdString();
        ASSERT_EQ(index.snippetsOverlapping(word, std::nullopt, none),
                  TriggerChecksReference::snippetsOverlapping(word, std::nullopt, none, groups, settings))
            << word.toStdString();
    }
    for (int probe = 0; probe < 25; ++probe) {
        const SnippetGroup &group = groups.at(random.bounded(int(groups.size())));
        if (group.snippets.isEmpty())
            continue;
        const Snippet &snippet = group.snippets.at(random.bounded(int(group.snippets.size())));
        const QString abbreviation = random.bounded(4) ? snippet.abbreviation : words.at(random.bounded(int(words.size())));
        for (const std::optional<QUuid> &groupID :
             {std::optional<QUuid>(group.id), std::optional<QUuid>(), std::optional<QUuid>(QUuid::createUuid())}) {
            ASSERT_EQ(index.snippetsClaiming(abbreviation, groupID, snippet.id),
                      TriggerChecksReference::snippetsClaiming(abbreviation, groupID, snippet.id, groups, settings))
                << abbreviation.toStdString();
            ASSERT_EQ(index.snippetsOverlapping(abbreviation, groupID, snippet.id),
                      TriggerChecksReference::snippetsOverlapping(abbreviation, groupID, snippet.id, groups, settings))
                << abbreviation.toStdString();
        }
    }
}

// The indexed checks give exactly the hits of the scan, in library order, for libraries that mix
// prefixes, case rules, disabled snippets and groups, and triggers that compose or lower alike.
TEST(TriggerCheckIndex, AnswersWhatTheScanAnswers)
{
    QRandomGenerator random(23);
    for (const QString &libraryPrefix : {QStringLiteral("\\"), QString(), QStringLiteral("\u00e9")}) {
        AppSettings settings;
        settings.prefix = libraryPrefix;
        for (int round = 0; round < 4; ++round) {
            const QList<SnippetGroup> groups = randomLibrary(random, 50 + round * 150);
            expectSameAnswers(TriggerCheckIndex(groups, settings), groups, settings, random);
        }
    }
}

// An index that followed edits of single snippets (a new trigger, one taken from another snippet,
// switched off or on, another case rule, the text alone, a snippet added or removed, moving those
// after it) answers like a scan of the edited library, conflicts made and ended included.
TEST(TriggerCheckIndex, FollowsEditsOfSingleSnippets)
{
    QRandomGenerator random(29);
    AppSettings settings;
    settings.prefix = QStringLiteral("\\");
    // A small library's keys are compacted again and again as edits leave old ones behind.
    for (const int size : {400, 8}) {
        QList<SnippetGroup> groups = randomLibrary(random, size);
        TriggerCheckIndex index(groups, settings);
        for (int step = 0; step < 80; ++step) {
            const qsizetype g = random.bounded(int(groups.size()));
            if (groups.at(g).snippets.isEmpty())
                continue;
            const qsizetype at = random.bounded(int(groups.at(g).snippets.size()));
            const Snippet before = groups.at(g).snippets.at(at);
            QList<SnippetGroup> edited = groups;
            const int kind = random.bounded(7);
            if (kind == 5) {
                edited[g].snippets.insert(at, randomSnippet(random));
                groups = edited;
                index.insertSnippet(groups, g, at);
            } else if (kind == 6) {
                edited[g].snippets.removeAt(at);
                groups = edited;
                index.removeSnippet(groups, g, at, before);
            }
            if (kind >= 5) {
                expectSameAnswers(index, groups, settings, random);
                if (HasFatalFailure())
                    FAIL() << "after step " << step;
                continue;
            }
            Snippet &snippet = edited[g].snippets[at];
            switch (kind) {
            case 0: snippet.abbreviation = randomSnippet(random).abbreviation; break;
            case 1: {
                const SnippetGroup &other = groups.at(random.bounded(int(groups.size())));
                if (!other.snippets.isEmpty())
                    snippet.abbreviation = other.snippets.at(random.bounded(int(other.snippets.size()))).abbreviation;
                break;
            }
            case 2: snippet.enabled = !snippet.enabled; break;
            case 3: snippet.caseSensitive = !snippet.caseSensitive; break;
            default: snippet.content += QStringLiteral(" more"); break;
            }
            groups = edited;
            index.replaceSnippet(groups, g, at, before);
            ASSERT_TRUE(index.describes(groups, settings));
            expectSameAnswers(index, groups, settings, random);
            if (HasFatalFailure())
                FAIL() << "after step " << step;
        }
    }
}

// A trigger that ends inside a character of another (before its combining mark) does not start
// it, either way round; one that ends between two characters does.
TEST(TriggerCheckIndex, OverlapsEndBetweenCharacters)
{
    const auto snippetWith = [](const QString &abbreviation) {
        Snippet snippet;
        snippet.id = QUuid::createUuid();
        snippet.abbreviation = abbreviation;
        return snippet;
    };
    SnippetGroup group;
    group.id = QUuid::createUuid();
    // An enclosing circle has no composed form with any letter.
    group.snippets = {snippetWith(QStringLiteral("x")), snippetWith(QStringLiteral("x\u20ddyz")),
                      snippetWith(QStringLiteral("X\u20dd"))};
    const TriggerCheckIndex index({group}, AppSettings());
    const auto overlapping = [&](const QString &abbreviation) {
        QStringList found;
        for (const SearchHit &hit : index.snippetsOverlapping(abbreviation, group.id, QUuid()))
            found.append(hit.snippet.abbreviation);
        return found;
    };
    EXPECT_EQ(overlapping(QStringLiteral("x\u20ddy")), (QStringList{QStringLiteral("x\u20ddyz"), QStringLiteral("X\u20dd")}));
    EXPECT_EQ(overlapping(QStringLiteral("xy")), (QStringList{QStringLiteral("x")}));
    EXPECT_EQ(overlapping(QStringLiteral("x")), QStringList());
}

TEST(TriggerCheckIndex, DescribesOnlyTheLibraryValueItWasMadeFrom)
{
    QRandomGenerator random(31);
    AppSettings settings;
    const QList<SnippetGroup> groups = randomLibrary(random, 40);
    const TriggerCheckIndex index(groups, settings);
    EXPECT_TRUE(index.describes(groups, settings));
    QList<SnippetGroup> edited = groups;
    edited.first().snippets.first().abbreviation = QStringLiteral("other");
    EXPECT_FALSE(index.describes(edited, settings));
    AppSettings otherPrefix = settings;
    otherPrefix.prefix = QStringLiteral(";");
    EXPECT_FALSE(index.describes(groups, otherPrefix));
}

} // namespace
