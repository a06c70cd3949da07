#include "Placeholders/MacroParser.h"

#include <QHash>

#include <gtest/gtest.h>

namespace {

MacroParser::SnippetLookup libraryOf(const QHash<QString, QString> &snippets, int *lookups = nullptr)
{
    return [snippets, lookups](const QString &abbreviation) -> std::optional<QString> {
        if (lookups)
            ++*lookups;
        const auto found = snippets.constFind(abbreviation);
        return found == snippets.cend() ? std::nullopt : std::optional<QString>(*found);
    };
}

TEST(MacroParserResolveNested, SplicesContentsAsStorageText)
{
    const auto lookup = libraryOf({
        {QStringLiteral("sig"), QStringLiteral("Regards, %filltext:name=who%")},
        {QStringLiteral("outer"), QStringLiteral("<%snippet:sig%>")},
        {QStringLiteral("me"), QStringLiteral("x%snippet:me%")},
        {QStringLiteral("pct"), QStringLiteral("50%")},
        {QStringLiteral("bar"), QStringLiteral("|tail")},
    });
    struct Case { QString content; QString expected; } cases[] = {
        {QStringLiteral("Hi %snippet:sig%!"), QStringLiteral("Hi Regards, %filltext:name=who%!")},
        {QStringLiteral("%snippet:outer%"), QStringLiteral("<Regards, %filltext:name=who%>")},
        {QStringLiteral("a %snippet:zz% b"), QStringLiteral("a %snippet:zz% b")},
        // A content that names itself is repeated down to the deepest level and ends unresolved.
        {QStringLiteral("%snippet:me%"), QStringLiteral("xxxxxxxxxx%snippet:me%")},
        // The other placeholders of a content with a reference come back in canonical form.
        {QStringLiteral("%filltext:width=3:name=n% %snippet:zz%"), QStringLiteral("%filltext:name=n% %snippet:zz%")},
        // Without a reference the content comes back as it was written.
        {QStringLiteral("%filltext:width=3:name=n% 50%"), QStringLiteral("%filltext:width=3:name=n% 50%")},
        // Pieces are joined before the whole is parsed again: "%" + "|tail" is a cursor then.
        {QStringLiteral("%snippet:pct%%snippet:bar%"), QStringLiteral("50%|tail")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MacroParser::resolveNested(c.content, lookup, 0), c.expected) << c.content.toStdString();

    const MacroTokens joined = MacroParser::parse(MacroParser::resolveNested(QStringLiteral("%snippet:pct%%snippet:bar%"), lookup));
    EXPECT_TRUE(joined.contains(MacroToken(MacroToken::Cursor{})));
}

TEST(MacroParserResolveNested, DeepestLevelIsInsertedUnchanged)
{
    int lookups = 0;
    const auto lookup = libraryOf({{QStringLiteral("a"), QStringLiteral("A")}}, &lookups);
    const QString content = QStringLiteral("%snippet:a% %filltext:width=1:name=x%");
    EXPECT_EQ(MacroParser::resolveNested(content, lookup, 10), content);
    EXPECT_EQ(lookups, 0);
    EXPECT_EQ(MacroParser::resolveNested(content, lookup, 9), QStringLiteral("A %filltext:name=x%"));
}

// Every snippet names the next one ten times; unbounded, the first would expand to 10^10 copies.
TEST(MacroParserResolveNested, FanOutIsCappedAndLeftAsWritten)
{
    for (const qsizetype padding : {qsizetype(0), qsizetype(1000), qsizetype(60000)}) {
        SCOPED_TRACE(padding);
        QHash<QString, QString> snippets;
        qsizetype longest = 0;
        for (int level = 0; level < 12; ++level) {
            QString content = QString(padding, QLatin1Char('.'));
            for (int k = 0; k < 10; ++k)
                content += QStringLiteral("%snippet:s%1%").arg(level + 1);
            snippets.insert(QStringLiteral("s%1").arg(level), content);
            longest = std::max(longest, content.size());
        }
        int lookups = 0;
        const QString resolved = MacroParser::resolveNested(QStringLiteral("%snippet:s0%"), libraryOf(snippets, &lookups));

        EXPECT_LE(lookups, 1000);
        // The bound may be passed by what is being written when it is reached: at most one content
        // per open level.
        EXPECT_LE(resolved.size(), 100'000 + 12 * longest);
        // What was not resolved stays a reference, as the user wrote it.
        EXPECT_TRUE(resolved.contains(QStringLiteral("%snippet:s")));
        EXPECT_TRUE(resolved.startsWith(snippets.value(QStringLiteral("s0")).left(padding)));
        // The result still parses and renders.
        const MacroTokens tokens = MacroParser::parse(resolved);
        EXPECT_FALSE(tokens.isEmpty());
    }
}

} // namespace
