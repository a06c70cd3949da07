#pragma once

#include "Placeholders/MacroToken.h"

#include <QList>

// Optional parts nest: each start of a part is closed by the first end at which the parts opened
// after it are all closed again. Rendering and the preview treat a part without its end apart.
namespace FillPartMatch {

// For each token, the index of the end that closes it when it starts a part and has one; else -1.
QList<qsizetype> matchingEnds(const MacroTokens &tokens);

} // namespace FillPartMatch
