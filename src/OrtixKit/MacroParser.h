#pragma once

#include "MacroToken.h"

#include <QString>

// The storage placeholder language of snippet content: reading it into tokens and writing tokens
// back. Parsing never fails; whatever forms no placeholder stays text. Positions and lengths count
// user-perceived characters, so a "%" that carries a combining mark is not a "%".
namespace MacroParser {

// The tokens of `content` in order. Never an empty text token, never two text tokens in a row.
MacroTokens parse(const QString &content);

// The canonical storage form of one token; parsing it alone gives that token back.
QString literal(const MacroToken &token);

} // namespace MacroParser
