#include "Placeholders/MacroParser.h"

#include "Text/GraphemeView.h"

namespace MacroParser {

namespace {

// Contents met deeper than this are inserted as they stand, their own references included; a
// snippet that names itself therefore ends after ten copies.
constexpr int deepestResolvedLevel = 9;

// References may fan out at every level (ten references per level would mean 10^10 copies), so
// the work is capped as well: once the resolved text passes this many code units, or this many
// look-ups were made, the remaining references are left as they are written, as at the deepest
// level. Both bounds lie far beyond any snippet a person writes.
constexpr qsizetype resolvedTextBound = 100'000;
constexpr int lookupBound = 1'000;

const auto snippetOpener = QLatin1StringView("%snippet:");

struct Budget {
    qsizetype produced = 0;
    int lookups = 0;
    bool spent() const { return produced > resolvedTextBound || lookups >= lookupBound; }
};

bool mentionsSnippet(const QString &content)
{
    // The code-unit search rules most contents out without finding character boundaries.
    return content.contains(snippetOpener) && GraphemeView(content).indexOf(snippetOpener) >= 0;
}

QString resolve(const QString &content, const SnippetLookup &lookup, int depth, Budget &budget)
{
    if (depth > deepestResolvedLevel || !mentionsSnippet(content)) {
        budget.produced += content.size();
        return content;
    }
    QString out;
    for (const MacroToken &token : parse(content)) {
        if (const auto *snippet = token.as<MacroToken::Snippet>(); snippet && !budget.spent()) {
            ++budget.lookups;
            if (const std::optional<QString> nested = lookup ? lookup(snippet->abbreviation) : std::nullopt) {
                out += resolve(*nested, lookup, depth + 1, budget);
                continue;
            }
        }
        const QString piece = literal(token);
        budget.produced += piece.size();
        out += piece;
    }
    return out;
}

} // namespace

QString resolveNested(const QString &content, const SnippetLookup &lookup, int depth)
{
    Budget budget;
    return resolve(content, lookup, depth, budget);
}

} // namespace MacroParser
