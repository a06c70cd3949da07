// Fuzzes the editor's display syntax: both conversions take any text; storage text comes back from
// the display syntax as the same placeholders (keys may come back in their canonical writing, which
// names the same key), and plain text comes back exactly, braces included.
#include "Keys/KeyStroke.h"
#include "Placeholders/MacroParser.h"
#include "Placeholders/PlaceholderSyntax.h"
#include "Text/Text.h"

#include <cstdint>
#include <cstdlib>

namespace {

MacroTokens withCanonicalKeys(MacroTokens tokens)
{
    for (MacroToken &token : tokens) {
        if (const auto *key = token.as<MacroToken::Key>()) {
            if (const std::optional<KeyStroke> stroke = KeyStroke::parse(key->key))
                token = MacroToken::Key{Text::lower(stroke->storageName())};
        }
    }
    return tokens;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    (void)PlaceholderSyntax::toStorage(input);
    (void)PlaceholderSyntax::macro(input);
    (void)PlaceholderSyntax::fill(QStringLiteral("fillarea"), input);

    // Placeholders whose storage form holds braces may be read differently on the way back, so
    // the token property covers storage text without braces; plain text (no "%", so no
    // placeholder at all) must come back exactly, whatever braces it holds.
    const bool roundTrips = !input.contains(u'{') && !input.contains(u'}');
    const bool plain = !input.contains(u'%');
    const MacroTokens original = roundTrips ? withCanonicalKeys(MacroParser::parse(input)) : MacroTokens();
    for (const auto language : {PlaceholderSyntax::Language::it, PlaceholderSyntax::Language::en}) {
        const QString display = PlaceholderSyntax::toDisplay(input, language);
        (void)PlaceholderSyntax::displayKeyName(input, language);
        const QString back = PlaceholderSyntax::toStorage(display);
        if (plain && back != input)
            std::abort();
        if (roundTrips && withCanonicalKeys(MacroParser::parse(back)) != original)
            std::abort();
    }
    return 0;
}
