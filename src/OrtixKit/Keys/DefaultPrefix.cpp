#include "Keys/DefaultPrefix.h"

#include "Text/Text.h"

#include <algorithm>

namespace DefaultPrefix {

namespace {

const QString backslash = QStringLiteral("\\");

// AltGr is left out on purpose: a prefix that needs it would be a chord at the start of every
// trigger, and on many layouts the same level holds dead keys.
bool isWhollyReachable(const QString &text, const KeyboardReach &reach)
{
    const QStringList characters = Text::graphemes(text);
    return std::all_of(characters.cbegin(), characters.cend(), [&](const QString &character) {
        return reach.plain.contains(character) || reach.shifted.contains(character);
    });
}

std::optional<QString> firstIn(const QStringList &candidates, const QSet<QString> &typeable)
{
    for (const QString &candidate : candidates) {
        if (typeable.contains(candidate))
            return candidate;
    }
    return std::nullopt;
}

} // namespace

QString rawValue(Source source)
{
    switch (source) {
    case Source::table: return QStringLiteral("table");
    case Source::candidate: return QStringLiteral("candidate");
    case Source::shiftedCandidate: return QStringLiteral("shiftedCandidate");
    case Source::backslash: return QStringLiteral("backslash");
    case Source::pair: return QStringLiteral("pair");
    case Source::fallback: return QStringLiteral("fallback");
    }
    return QString();
}

std::optional<Source> sourceFromRawValue(const QString &text)
{
    for (const Source source : {Source::table, Source::candidate, Source::shiftedCandidate,
                                Source::backslash, Source::pair, Source::fallback}) {
        if (rawValue(source) == text)
            return source;
    }
    return std::nullopt;
}

Choice choose(const KeyboardReach &reach, const KeyboardPrefixTable &table)
{
    const std::optional<QString> entry = reach.isJIS
        ? std::optional<QString>(table.jis)
        : (table.layouts.contains(reach.layoutID) ? std::optional<QString>(table.layouts.value(reach.layoutID))
                                                  : std::nullopt);
    if (entry && isWhollyReachable(*entry, reach))
        return {*entry, Source::table};
    if (const auto candidate = firstIn(table.candidates, reach.plain))
        return {*candidate, Source::candidate};
    if (const auto candidate = firstIn(table.candidates, reach.shifted))
        return {*candidate, Source::shiftedCandidate};
    if (reach.plain.contains(backslash) || reach.shifted.contains(backslash) || reach.withOption.contains(backslash))
        return {backslash, Source::backslash};
    for (const QString &pair : table.lastResort) {
        if (isWhollyReachable(pair, reach))
            return {pair, Source::pair};
    }
    return {backslash, Source::fallback};
}

} // namespace DefaultPrefix
