#include "Placeholders/FillPartMatch.h"

namespace FillPartMatch {

QList<qsizetype> matchingEnds(const MacroTokens &tokens)
{
    QList<qsizetype> ends(tokens.size(), -1);
    // One pass with a stack of open starts instead of a forward scan from every start.
    QList<qsizetype> open;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens[i].is<MacroToken::FillPartStart>())
            open.append(i);
        else if (tokens[i].is<MacroToken::FillPartEnd>() && !open.isEmpty())
            ends[open.takeLast()] = i;
    }
    return ends;
}

} // namespace FillPartMatch
