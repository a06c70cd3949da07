#include "Matching/StoreMatcher.h"

#include "Text/Text.h"
#include "Matching/Triggers.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace {

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

char32_t codePointAt(const QString &text, qsizetype offset)
{
    const QChar c = text.at(offset);
    if (c.isHighSurrogate() && offset + 1 < text.size() && text.at(offset + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text.at(offset + 1));
    return c.unicode();
}

} // namespace

StoreMatcher::StoreMatcher(int maxLength, QHash<QString, Snippet> exact,
                           QHash<QString, Snippet> insensitive, bool immediate)
    : m_maxLength(maxLength)
    , m_exact(std::move(exact))
    , m_insensitive(std::move(insensitive))
    , m_immediate(immediate)
{
}

StoreMatcher StoreMatcher::build(const QList<SnippetGroup> &groups, const AppSettings &settings)
{
    int maxLength = 0;
    QHash<QString, Snippet> exact;
    QHash<QString, Snippet> insensitive;
    // Most snippets match in any case; sizing that table once spares a large library its rehashes.
    qsizetype candidates = 0;
    for (const SnippetGroup &group : groups)
        candidates += group.enabled ? group.snippets.size() : 0;
    insensitive.reserve(candidates);
    for (const SnippetGroup &group : groups) {
        if (!group.enabled)
            continue;
        const QString prefix = Triggers::prefix(group, settings);
        for (const Snippet &snippet : group.snippets) {
            if (!snippet.enabled || snippet.abbreviation.isEmpty())
                continue;
            const QString trigger = prefix + snippet.abbreviation;
            maxLength = std::max(maxLength, static_cast<int>(Text::length(trigger)));
            if (snippet.matchesCaseInsensitively())
                insensitive.insert(insensitiveKey(trigger), snippet);
            else
                exact.insert(exactKey(trigger), snippet);
        }
    }
    return StoreMatcher(maxLength, std::move(exact), std::move(insensitive),
                        settings.expandImmediately);
}

bool StoreMatcher::replace(const QString &trigger, const Snippet &before, const Snippet &after)
{
    QHash<QString, Snippet> &table = before.matchesCaseInsensitively() ? m_insensitive : m_exact;
    const QString key = before.matchesCaseInsensitively() ? insensitiveKey(trigger) : exactKey(trigger);
    const auto it = table.constFind(key);
    if (it == table.cend())
        return false;
    if (it.value() != before)
        return it.value().id != before.id;
    table[key] = after;
    return true;
}

bool StoreMatcher::insertNew(const QString &trigger, const Snippet &snippet)
{
    QHash<QString, Snippet> &table = snippet.matchesCaseInsensitively() ? m_insensitive : m_exact;
    const QString key = snippet.matchesCaseInsensitively() ? insensitiveKey(trigger) : exactKey(trigger);
    if (table.contains(key))
        return false;
    table.insert(key, snippet);
    m_maxLength = std::max(m_maxLength, static_cast<int>(Text::length(trigger)));
    return true;
}

QString StoreMatcher::exactKey(const QString &trigger)
{
    // Plain ASCII is already composed; skipping the normaliser keeps the per-key path short.
    return isAscii(trigger) ? trigger : Text::canonical(trigger);
}

QString StoreMatcher::insensitiveKey(const QString &trigger)
{
    return Text::lowerCanonical(trigger);
}

bool StoreMatcher::isWordCharacter(char32_t firstCodePoint)
{
    if (firstCodePoint < 0x80) {
        const auto c = QLatin1Char(char(firstCodePoint));
        return c == QLatin1Char('_') || QChar(c).isLetterOrNumber();
    }
    const auto c = static_cast<UChar32>(firstCodePoint);
    return u_hasBinaryProperty(c, UCHAR_ALPHABETIC)
        || u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

const Snippet *StoreMatcher::lookup(QStringView text) const
{
    const QString typed = text.toString();
    if (!m_exact.isEmpty()) {
        const auto it = m_exact.constFind(exactKey(typed));
        if (it != m_exact.cend())
            return &it.value();
    }
    if (!m_insensitive.isEmpty()) {
        const auto it = m_insensitive.constFind(insensitiveKey(typed));
        if (it != m_insensitive.cend())
            return &it.value();
    }
    return nullptr;
}

std::optional<Snippet> StoreMatcher::find(const QString &text) const
{
    if (const Snippet *found = lookup(text))
        return *found;
    return std::nullopt;
}

std::optional<StoreMatcher::Match> StoreMatcher::match(const QString &buffer) const
{
    if (m_maxLength <= 0 || buffer.isEmpty())
        return std::nullopt;

    // Only the tail can hold a trigger: the longest one, its terminator and the character before
    // it. Splitting just that much keeps the cost per key independent of the buffer and library.
    const QList<qsizetype> starts = Text::tailBoundaries(buffer, qsizetype(m_maxLength) + 2);
    const qsizetype count = starts.size() - 1;
    const auto characterStart = [&](qsizetype i) { return starts.at(i); };
    const auto isWordAt = [&](qsizetype i) {
        return isWordCharacter(codePointAt(buffer, characterStart(i)));
    };
    const auto slice = [&](qsizetype first, qsizetype length) {
        return QStringView(buffer).sliced(characterStart(first),
                                          characterStart(first + length) - characterStart(first));
    };
    const bool lastIsWord = isWordAt(count - 1);

    // Each rule's conditions on the characters are tested before its look-up: they decide the
    // same thing, and most keys then need no look-up at all.
    for (qsizetype length = std::min(count, qsizetype(m_maxLength)); length >= 1; --length) {
        if (m_immediate) {
            const qsizetype first = count - length;
            if (!isWordAt(first)) {
                const QStringView candidate = slice(first, length);
                if (const Snippet *found = lookup(candidate))
                    return Match{*found, int(length), QString(), candidate.toString()};
            }
        }
        if (length <= count - 1 && !lastIsWord) {
            const qsizetype first = count - 1 - length;
            // The window holds the character before any candidate unless it is the whole buffer,
            // so a candidate at 0 starts the buffer.
            const bool allowed = isWordAt(first) ? (first == 0 || !isWordAt(first - 1)) : !m_immediate;
            if (allowed) {
                const QStringView candidate = slice(first, length);
                if (const Snippet *found = lookup(candidate))
                    return Match{*found, int(length) + 1, slice(count - 1, 1).toString(),
                                 candidate.toString()};
            }
        }
    }
    return std::nullopt;
}
