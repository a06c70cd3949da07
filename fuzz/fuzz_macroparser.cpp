// Fuzzes the storage placeholder language: parsing never fails, the token list is well formed,
// every token survives a trip through its canonical form, and nested resolution, rendering and
// the preview of whatever comes out neither crash nor run away.
#include "Placeholders/MacroParser.h"
#include "Placeholders/MacroPreview.h"

#include <cstdint>
#include <cstdlib>

namespace {

void checkWellFormed(const MacroTokens &tokens)
{
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const auto *text = tokens[i].as<MacroToken::Text>();
        if (!text)
            continue;
        if (text->text.isEmpty())
            std::abort();
        if (i > 0 && tokens[i - 1].is<MacroToken::Text>())
            std::abort();
    }
}

void checkCanonicalForms(const MacroTokens &tokens)
{
    for (const MacroToken &token : tokens) {
        if (MacroParser::parse(MacroParser::literal(token)) != MacroTokens{token})
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QTimeZone zone(QByteArrayLiteral("Europe/Rome"));
    static const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    static const QDateTime now(QDate(2026, 1, 31), QTime(23, 30), Qt::UTC);

    const QString content = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const MacroTokens tokens = MacroParser::parse(content);
    checkWellFormed(tokens);
    checkCanonicalForms(tokens);

    // Every field gets a value; parts alternate between kept and left out.
    MacroParser::FillValues values;
    for (const FillField &field : MacroParser::fillFields(tokens))
        values.insert(field.id, field.kind.is<FillField::Kind::Part>() ? (field.id % 2 ? QStringLiteral("no") : QStringLiteral("yes"))
                                                                        : QStringLiteral("v%1").arg(field.id));
    const auto clipboard = [] { return QStringLiteral("e\u0301%|"); };
    const RenderResult rendered = MacroParser::render(tokens, values, clipboard, now, zone, locale);
    if (rendered.cursorOffsetFromEnd < 0)
        std::abort();
    for (const RenderSegment &segment : rendered.segments) {
        if (const auto *run = segment.as<RenderSegment::Text>(); run && run->text.isEmpty())
            std::abort();
    }
    (void)MacroParser::render(tokens, {}, clipboard, now, zone, locale);
    (void)MacroPreview::render(content, now, zone, locale);

    // Every abbreviation names the input itself, deep enough to pass the depth limit and join pieces;
    // after that look-ups find nothing, so the search stays fast (the work bounds have unit tests).
    int lookups = 0;
    const QString resolved = MacroParser::resolveNested(content, [&](const QString &) -> std::optional<QString> {
        if (++lookups > 40)
            return std::nullopt;
        return content;
    });
    const MacroTokens resolvedTokens = MacroParser::parse(resolved);
    checkWellFormed(resolvedTokens);
    // Rendering repeats for long results what the input already covered, one date formatter per
    // placeholder, and would only slow the search down.
    if (resolved.size() <= 10'000)
        (void)MacroParser::render(resolvedTokens, {}, clipboard, now, zone, locale);
    return 0;
}
