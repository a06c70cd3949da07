#pragma once

#include "Placeholders/FillField.h"
#include "Placeholders/MacroToken.h"
#include "Placeholders/RenderResult.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <functional>
#include <optional>

// The storage placeholder language of snippet content: reading it into tokens, writing tokens
// back, and turning tokens into what is typed. Parsing never fails; whatever forms no placeholder
// stays text. Positions and lengths count user-perceived characters, so a "%" that carries a
// combining mark is not a "%". Everything here is a pure function of its arguments (the lookup
// and clipboard functions aside).
namespace MacroParser {

// The tokens of `content` in order. Never an empty text token, never two text tokens in a row.
MacroTokens parse(const QString &content);

// The canonical storage form of one token; parsing it alone gives that token back.
QString literal(const MacroToken &token);

// The content of the snippet with an abbreviation, or nothing when there is none.
using SnippetLookup = std::function<std::optional<QString>(const QString &abbreviation)>;

// `content` with the contents of the snippets it names spliced in as storage text, nested ones
// too, down to a depth of 9; the content met deeper is inserted as it is. Unknown abbreviations
// stay as their placeholder. Callers pass depth 0.
QString resolveNested(const QString &content, const SnippetLookup &lookup, int depth = 0);

// Fill fields of a token list and the field each token fills (none for other tokens).
struct FieldAssignments {
    QList<std::optional<int>> ids;   // one per token
    QList<FillField> fields;
    bool operator==(const FieldAssignments &) const = default;
};

// Value fields (text, area, popup) with the same non-empty name share the field of their first
// appearance, and so do parts among themselves; unnamed fields never merge.
FieldAssignments fieldAssignments(const MacroTokens &tokens);

// The fields of the fill-in form, in order of first appearance.
QList<FillField> fillFields(const MacroTokens &tokens);

// True when the tokens need a fill-in form (an end of a part alone does not).
bool hasFillIns(const MacroTokens &tokens);

// Values typed into the fill-in form, by field id.
using FillValues = QHash<int, QString>;
// Reads the clipboard's text; called once for every clipboard placeholder that is rendered.
using ClipboardReader = std::function<QString()>;

// What the tokens type: fill values (defaults when absent), dates from `now` in `timeZone` and
// `locale`, the clipboard, the cursor position and the key presses.
RenderResult render(const MacroTokens &tokens, const FillValues &fillValues, const ClipboardReader &clipboard,
                    const QDateTime &now, const QTimeZone &timeZone, const QLocale &locale);

} // namespace MacroParser
