#include "Matching/SnippetSearch.h"
#include "Matching/SnippetSearchIndex.h"

#include "SnippetSearchReference.h"
#include "Text/Text.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// Words that try the folding: capitals, precomposed and decomposed accents, a final sigma, a
// dotted capital I, a sharp s, a ligature, scripts other than Latin, an emoji sequence, sigils.
const QStringList words{
    QStringLiteral("sig"),       QStringLiteral("Signature"),  QStringLiteral("SIG"),
    QStringLiteral("caf\u00e9"), QStringLiteral("CAFE\u0301"), QStringLiteral("R\u00e9sum\u00e9"),
    QStringLiteral("\u03a3\u038a\u03a3\u03a5\u03a6\u039f\u03a3"), QStringLiteral("\u0130stanbul"),
    QStringLiteral("Stra\u00dfe"), QStringLiteral("\ufb01le"), QStringLiteral("\u041f\u0440\u0438\u0432\u0435\u0442"),
    QStringLiteral("x\u0308y"),  QStringLiteral("\U0001F469\u200D\U0001F4BB"), QStringLiteral("meet"),
    QStringLiteral("meeting"),   QStringLiteral("Address"),    QStringLiteral("\u00c5ngstr\u00f6m"),
    QStringLiteral("A\u030angstro\u0308m"), QStringLiteral("{clipboard}"), QStringLiteral("%date:yyyy%"),
};
const QStringList sigils{QString(), QString(), QStringLiteral(";"), QStringLiteral("//"), QStringLiteral("\\"),
                         QStringLiteral("\u00b7"), QStringLiteral("!!")};

QString phrase(QRandomGenerator &random, int count)
{
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts.append(words.at(random.bounded(int(words.size()))));
    return parts.join(QLatin1Char(' '));
}

// Groups of varying size, some disabled, snippets with equal and near-equal abbreviations so that
// ties in score and length must be broken by collation and then by library order.
QList<SnippetGroup> library(QRandomGenerator &random, int snippetCount)
{
    QList<SnippetGroup> groups;
    for (int i = 0; i < snippetCount; ++i) {
        if (groups.isEmpty() || random.bounded(40) == 0) {
            SnippetGroup group;
            group.id = QUuid::createUuid();
            group.name = QStringLiteral("Group %1").arg(groups.size());
            group.enabled = random.bounded(6) != 0;
            groups.append(group);
        }
        Snippet snippet;
        snippet.id = QUuid::createUuid();
        QString word = words.at(random.bounded(int(words.size())));
        if (random.bounded(3) == 0)
            word = word.left(1 + random.bounded(int(word.size())));
        snippet.abbreviation = sigils.at(random.bounded(int(sigils.size()))) + word
            + (random.bounded(2) ? QString::number(random.bounded(30)) : QString());
        snippet.label = random.bounded(4) ? phrase(random, 1 + random.bounded(3)) : QString();
        snippet.content = phrase(random, random.bounded(12));
        snippet.enabled = random.bounded(8) != 0;
        groups.last().snippets.append(snippet);
    }
    return groups;
}

// Queries as typed into the palette: pieces of the texts in any case, whole words, padding, and
// pieces that cut a character in two.
QStringList queries(QRandomGenerator &random, const QList<SnippetGroup> &groups, int count)
{
    QStringList out{QStringLiteral("sig"), QStringLiteral(" SIG "), QStringLiteral("meet"),
                    QStringLiteral("caf\u00e9"), QStringLiteral("CAF\u00c9"), QStringLiteral("e"),
                    QStringLiteral("\u03c3"), QStringLiteral("ss"), QStringLiteral("i\u0307"),
                    QStringLiteral("\u00e5"), QStringLiteral("zzq"), QStringLiteral(";"), QString()};
    while (out.size() < count) {
        const SnippetGroup &group = groups.at(random.bounded(int(groups.size())));
        if (group.snippets.isEmpty())
            continue;
        const Snippet &snippet = group.snippets.at(random.bounded(int(group.snippets.size())));
        const QString source = std::array{snippet.abbreviation, snippet.label, snippet.content}[random.bounded(3)];
        if (source.isEmpty())
            continue;
        const int start = random.bounded(int(source.size()));
        QString query = source.mid(start, 1 + random.bounded(6));
        switch (random.bounded(3)) {
        case 0: query = query.toUpper(); break;
        case 1: query = query.toLower(); break;
        default: break;
        }
        out.append(query);
    }
    return out;
}

QStringList described(const QList<SearchHit> &hits)
{
    QStringList out;
    for (const SearchHit &hit : hits)
        out.append(QStringLiteral("%1 (%2)").arg(hit.snippet.abbreviation).arg(hit.score));
    return out;
}

// The indexed search gives exactly the hits of the plain scan, in the same order, for the palette
// (best ten of the enabled snippets) and for the snippet list (every hit), in more than one locale.
TEST(SnippetSearchIndex, FindsWhatThePlainScanFinds)
{
    const QLocale before;
    for (const QLocale &locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::Swedish),
                                  QLocale(QLocale::Turkish)}) {
        QLocale::setDefault(locale);
        QRandomGenerator random(11);
        for (int round = 0; round < 3; ++round) {
            const QList<SnippetGroup> groups = library(random, 300 + round * 400);
            const SnippetSearchIndex index(groups);
            for (const QString &query : queries(random, groups, 60)) {
                for (const bool includeDisabled : {false, true}) {
                    for (const std::optional<qsizetype> limit : {std::optional<qsizetype>(10), std::optional<qsizetype>()}) {
                        const QList<SearchHit> expected = SnippetSearchReference::run(query, groups, includeDisabled, limit);
                        const QList<SearchHit> found = SnippetSearch::run(query, groups, index, includeDisabled, limit);
                        ASSERT_EQ(found, expected)
                            << locale.bcp47Name().toStdString() << " query \"" << query.toStdString() << "\" "
                            << described(found).join(u',').toStdString() << " vs "
                            << described(expected).join(u',').toStdString();
                    }
                }
            }
        }
    }
    QLocale::setDefault(before);
}

// An index that followed edits (texts replaced, snippets added and removed, after its collation
// places were made by a broad search) finds what the plain scan finds in the edited library.
TEST(SnippetSearchIndex, FollowsEditsOfSingleSnippets)
{
    QRandomGenerator random(17);
    QList<SnippetGroup> groups = library(random, 1200);
    SnippetSearchIndex index(groups);
    const QStringList probes{QStringLiteral("e"), QStringLiteral("sig"), QStringLiteral("caf\u00e9"), QStringLiteral("zq")};
    for (int step = 0; step < 40; ++step) {
        // A broad query first, so that later edits meet the places it made.
        ASSERT_EQ(SnippetSearch::run(probes.at(0), groups, index, true),
                  SnippetSearchReference::run(probes.at(0), groups, true));
        const qsizetype g = random.bounded(int(groups.size()));
        QList<Snippet> &snippets = groups[g].snippets;
        qsizetype first = 0;
        for (qsizetype before = 0; before < g; ++before)
            first += groups.at(before).snippets.size();
        const qsizetype at = snippets.isEmpty() ? 0 : random.bounded(int(snippets.size()));
        switch (snippets.isEmpty() ? 0 : random.bounded(4)) {
        case 0: {
            Snippet added = library(random, 1).first().snippets.first();
            added.content += QStringLiteral(" zq");
            snippets.insert(at, added);
            index.insertSnippet(g, first + at, added);
            break;
        }
        case 1:
            snippets.removeAt(at);
            index.removeSnippet(g, first + at);
            break;
        case 2:
            snippets[at].content = QStringLiteral("zq ") + snippets[at].label;
            index.replaceSnippet(first + at, snippets[at], false);
            break;
        default:
            snippets[at].abbreviation = words.at(random.bounded(int(words.size())));
            index.replaceSnippet(first + at, snippets[at], true);
            break;
        }
        ASSERT_TRUE(index.fits(groups));
        for (const QString &query : probes) {
            for (const std::optional<qsizetype> limit : {std::optional<qsizetype>(10), std::optional<qsizetype>()}) {
                ASSERT_EQ(SnippetSearch::run(query, groups, index, true, limit),
                          SnippetSearchReference::run(query, groups, true, limit))
                    << "step " << step << " query " << query.toStdString();
            }
        }
    }
}

// Edits at the first and the last entry, growing and shrinking, move every other text with them.
TEST(SnippetSearchIndex, EditsAtEitherEndKeepTheOtherTexts)
{
    QList<SnippetGroup> groups(1);
    for (const char *name : {"first", "middle", "last"}) {
        Snippet snippet;
        snippet.abbreviation = QString::fromLatin1(name);
        snippet.label = QStringLiteral("Label ") + QString::fromLatin1(name);
        snippet.content = QStringLiteral("Content of ") + QString::fromLatin1(name);
        groups[0].snippets.append(snippet);
    }
    SnippetSearchIndex index(groups);
    const auto expectTexts = [&] {
        const QList<Snippet> &snippets = groups.at(0).snippets;
        for (qsizetype i = 0; i < snippets.size(); ++i) {
            EXPECT_EQ(index.abbreviation(i), Text::lowerCanonical(snippets.at(i).abbreviation));
            EXPECT_EQ(index.label(i), Text::lowerCanonical(snippets.at(i).label).toUtf8());
            EXPECT_EQ(index.content(i), Text::lowerCanonical(snippets.at(i).content).toUtf8());
        }
    };
    const struct {
        qsizetype at;
        const char *abbreviation;
        QString content;
    } edits[] = {
        {0, "first-longer", QStringLiteral("Caf\u00e9 ") + QString(5000, u'x')},
        {0, "f", QStringLiteral("c")},
        {2, "last-longer", QString(3000, u'y')},
        {2, "", QString()},
        {0, "first", QString()},
    };
    for (const auto &edit : edits) {
        Snippet &snippet = groups[0].snippets[edit.at];
        snippet.abbreviation = QString::fromLatin1(edit.abbreviation);
        snippet.content = edit.content;
        index.replaceSnippet(edit.at, snippet, true);
        ASSERT_TRUE(index.fits(groups));
        expectTexts();
    }
}

// An index built for another library is not trusted: the search folds the groups it is given.
TEST(SnippetSearchIndex, IndexOfAnotherLibraryIsNotUsed)
{
    QRandomGenerator random(5);
    const QList<SnippetGroup> groups = library(random, 200);
    QList<SnippetGroup> grown = groups;
    grown.last().snippets.append(grown.first().snippets.first());
    const SnippetSearchIndex stale(groups);
    EXPECT_EQ(SnippetSearch::run(QStringLiteral("sig"), grown, stale, true),
              SnippetSearchReference::run(QStringLiteral("sig"), grown, true));
}

} // namespace

// Labels and contents that fold to themselves with ASCII capitals lowered are searched in place,
// the others in a folded copy: either way the index finds a query where the folded text holds it,
// at the same place, and gives the folded text, also after a text moves from one kind to the other.
TEST(SnippetSearchIndex, TextsSearchedInPlaceMatchTheirFoldedForm)
{
    const QString filler(37, u'x');
    const QStringList texts{
        QString(),
        QStringLiteral("plain ascii"),
        QStringLiteral("Mixed CASE Text"),
        QStringLiteral("caf\u00e9 au lait"),
        QStringLiteral("CAF\u00c9 Au Lait"),
        QStringLiteral("cafe\u0301 decomposed"),
        QStringLiteral("Cafe\u0301 Decomposed"),
        QStringLiteral("\u043f\u0440\u0438\u0432\u0435\u0442 world"),
        QStringLiteral("\u041f\u0440\u0438\u0432\u0435\u0442 World"),
        QStringLiteral("Stra\u00dfe und Strasse"),
        QStringLiteral("STRA\u1e9eE"),
        QStringLiteral("x\u0308y Xy"),
        QStringLiteral("line\r\nBreak"),
        filler + QStringLiteral("Ab") + filler + QStringLiteral("aB") + filler,
        filler + QStringLiteral("\u00c9t\u00e9") + filler,
    };
    const QStringList queries{QStringLiteral("a"), QStringLiteral("Ab"), QStringLiteral("cafe"),
                              QStringLiteral("caf\u00e9"), QStringLiteral("e\u0301"), QStringLiteral("\u00e9"),
                              QStringLiteral("stra\u00dfe"), QStringLiteral("ss"), QStringLiteral("\u043f\u0440\u0438"),
                              QStringLiteral("World"), QStringLiteral("\u0308"), QStringLiteral("\r\nb"),
                              QStringLiteral("xab"), QStringLiteral("x\u00e9t"), QStringLiteral("q")};
    const auto visits = [](const SnippetSearchIndex &index, const QString &needle, bool labels) {
        std::vector<std::pair<qsizetype, qsizetype>> out;
        const auto visit = [&](qsizetype i, QStringView, qsizetype at) { out.emplace_back(i, at); };
        if (labels)
            index.forEachLabelHolding(needle, visit);
        else
            index.forEachContentHolding(needle, visit);
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto check = [&](const QList<SnippetGroup> &groups, const SnippetSearchIndex &index) {
        const QList<Snippet> &snippets = groups.at(0).snippets;
        for (qsizetype i = 0; i < snippets.size(); ++i) {
            EXPECT_EQ(index.label(i), Text::lowerCanonical(snippets.at(i).label)) << i;
            EXPECT_EQ(index.content(i), Text::lowerCanonical(snippets.at(i).content)) << i;
        }
        for (const QString &query : queries) {
            const QString needle = Text::lowerCanonical(query);
            for (const bool labels : {true, false}) {
                std::vector<std::pair<qsizetype, qsizetype>> expected;
                for (qsizetype i = 0; i < snippets.size(); ++i) {
                    const QString text = labels ? snippets.at(i).label : snippets.at(i).content;
                    if (const qsizetype at = Text::lowerCanonical(text).indexOf(needle); at >= 0)
                        expected.emplace_back(i, at);
                }
                EXPECT_EQ(visits(index, needle, labels), expected) << query.toStdString();
            }
        }
    };

    QList<SnippetGroup> groups(1);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        Snippet snippet;
        snippet.abbreviation = QStringLiteral("s%1").arg(i);
        snippet.label = texts.at(i);
        snippet.content = texts.at((i + 3) % texts.size());
        groups[0].snippets.append(snippet);
    }
    SnippetSearchIndex index(groups);
    check(groups, index);

    // Texts swapped between entries turn copies into in-place texts and back; an inserted entry
    // and a removed one renumber the entries after them.
    for (qsizetype i = 0; i < texts.size(); ++i) {
        Snippet &snippet = groups[0].snippets[i];
        std::swap(snippet.label, snippet.content);
        index.replaceSnippet(i, snippet, false);
    }
    check(groups, index);
    Snippet added;
    added.abbreviation = QStringLiteral("added");
    added.label = QStringLiteral("\u00c9cole");
    added.content = QStringLiteral("Ecole");
    groups[0].snippets.insert(4, added);
    index.insertSnippet(0, 4, added);
    check(groups, index);
    groups[0].snippets.removeAt(2);
    index.removeSnippet(0, 2);
    check(groups, index);
}
