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

StoreMatcher StoreMatcher::build(const QList<SnippetGroup> &groups, const AppSettings &settings)
{
    StoreMatcher matcher;
    matcher.m_groups = groups;
    matcher.m_immediate = settings.expandImmediately;
    matcher.m_prefixes.reserve(groups.size());
    // Sizing each table once spares a large library its rehashes.
    qsizetype exactCandidates = 0;
    qsizetype insensitiveCandidates = 0;
    for (const SnippetGroup &group : groups) {
        matcher.m_prefixes.append(group.enabled ? Triggers::prefix(group, settings) : QString());
        if (!group.enabled)
            continue;
        for (const Snippet &snippet : group.snippets)
            ++(snippet.matchesCaseInsensitively() ? insensitiveCandidates : exactCandidates);
    }
    matcher.m_exact = emptyTable(exactCandidates);
    matcher.m_insensitive = emptyTable(insensitiveCandidates);
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const SnippetGroup &group = groups.at(g);
        if (!group.enabled)
            continue;
        const QString &prefix = matcher.m_prefixes.at(g);
        for (qsizetype i = 0; i < group.snippets.size(); ++i) {
            const Snippet &snippet = group.snippets.at(i);
            if (!snippet.enabled || snippet.abbreviation.isEmpty())
                continue;
            const QString trigger = prefix + snippet.abbreviation;
            matcher.m_maxLength = std::max(matcher.m_maxLength, static_cast<int>(Text::length(trigger)));
            if (snippet.matchesCaseInsensitively())
                matcher.put(matcher.m_insensitive, matcher.m_insensitiveCount, insensitiveKey(trigger), quint32(g),
                            quint32(i), true);
            else
                matcher.put(matcher.m_exact, matcher.m_exactCount, exactKey(trigger), quint32(g), quint32(i), false);
        }
    }
    return matcher;
}

quint32 StoreMatcher::hashOf(QStringView key)
{
    const size_t hash = qHash(key, 0);
    return quint32(hash ^ (hash >> 32));
}

StoreMatcher::Table StoreMatcher::emptyTable(qsizetype entries)
{
    qsizetype capacity = 8;
    while (!fitsIn(entries, capacity))
        capacity *= 2;
    return Table(capacity);
}

const Snippet &StoreMatcher::snippetAt(const Slot &slot) const
{
    return m_groups.at(slot.group).snippets.at(slot.position);
}

QString StoreMatcher::keyOf(const Slot &slot, bool insensitive) const
{
    const QString trigger = m_prefixes.at(slot.group) + snippetAt(slot).abbreviation;
    return insensitive ? insensitiveKey(trigger) : exactKey(trigger);
}

qsizetype StoreMatcher::slotOf(const Table &table, const QString &key, quint32 hash, bool insensitive) const
{
    if (table.isEmpty())
        return -1;
    const qsizetype mask = table.size() - 1;
    const Slot *slots = table.constData();
    for (qsizetype i = qsizetype(hash) & mask;; i = (i + 1) & mask) {
        const Slot &slot = slots[i];
        if (slot.isEmpty() || (slot.hash == hash && keyOf(slot, insensitive) == key))
            return i;
    }
}

void StoreMatcher::put(Table &table, qsizetype &count, const QString &key, quint32 group, quint32 position,
                       bool insensitive)
{
    if (!fitsIn(count + 1, table.size())) {
        Table grown = emptyTable(count + 1);
        const qsizetype mask = grown.size() - 1;
        for (const Slot &slot : std::as_const(table)) {
            if (slot.isEmpty())
                continue;
            qsizetype i = qsizetype(slot.hash) & mask;
            while (!grown.at(i).isEmpty())
                i = (i + 1) & mask;
            grown[i] = slot;
        }
        table = std::move(grown);
    }
    if (!key.isEmpty() && key.front().unicode() < 0x80)
        (insensitive ? m_insensitiveFirstUnits : m_exactFirstUnits).set(key.front().unicode());
    const quint32 hash = hashOf(key);
    Slot &slot = table[slotOf(table, key, hash, insensitive)];
    if (slot.isEmpty())
        ++count;
    slot = Slot{hash, group, position};
}

void StoreMatcher::shiftPlaces(qsizetype group, qsizetype from, int shift)
{
    for (Table *table : {&m_exact, &m_insensitive}) {
        const auto moves = [&](const Slot &slot) {
            return qsizetype(slot.group) == group && qsizetype(slot.position) >= from;
        };
        if (std::none_of(table->cbegin(), table->cend(), moves))
            continue;
        for (Slot &slot : *table) {
            if (!slot.isEmpty() && moves(slot))
                slot.position = quint32(qsizetype(slot.position) + shift);
        }
    }
}

bool StoreMatcher::replace(const QList<SnippetGroup> &groups, const QString &trigger, const Snippet &before)
{
    const bool insensitive = before.matchesCaseInsensitively();
    const QString key = insensitive ? insensitiveKey(trigger) : exactKey(trigger);
    const Table &table = insensitive ? m_insensitive : m_exact;
    const qsizetype at = slotOf(table, key, hashOf(key), insensitive);
    if (at < 0 || table.at(at).isEmpty())
        return false;
    const Snippet &held = snippetAt(table.at(at));
    // The same snippet with another value than the one edited: this index is not of the library.
    if (held != before && held.id == before.id)
        return false;
    // The edit keeps every place: the trigger finds what now stands at its place.
    m_groups = groups;
    return true;
}

bool StoreMatcher::insertNew(const QList<SnippetGroup> &groups, qsizetype group, qsizetype position,
                             const QString &prefix)
{
    const Snippet &snippet = groups.at(group).snippets.at(position);
    const QString trigger = prefix + snippet.abbreviation;
    const bool insensitive = snippet.matchesCaseInsensitively();
    const QString key = insensitive ? insensitiveKey(trigger) : exactKey(trigger);
    Table &table = insensitive ? m_insensitive : m_exact;
    const qsizetype at = slotOf(table, key, hashOf(key), insensitive);
    if (at >= 0 && !table.at(at).isEmpty())
        return false;
    follow(groups, group, position, 1);
    m_prefixes[group] = prefix;
    put(table, insensitive ? m_insensitiveCount : m_exactCount, key, quint32(group), quint32(position), insensitive);
    m_maxLength = std::max(m_maxLength, static_cast<int>(Text::length(trigger)));
    return true;
}

void StoreMatcher::follow(const QList<SnippetGroup> &groups, qsizetype group, qsizetype position, int shift)
{
    m_groups = groups;
    // Groups added since the index was made hold no trigger yet.
    while (m_prefixes.size() < groups.size())
        m_prefixes.append(QString());
    // The snippets after an inserted or removed one move; one added at the end moves none.
    if (shift > 0 && position < groups.at(group).snippets.size() - 1)
        shiftPlaces(group, position, 1);
    else if (shift < 0 && position < groups.at(group).snippets.size())
        shiftPlaces(group, position + 1, -1);
}

QHash<QString, Snippet> StoreMatcher::contents(const Table &table, bool insensitive) const
{
    QHash<QString, Snippet> out;
    for (const Slot &slot : table) {
        if (!slot.isEmpty())
            out.insert(keyOf(slot, insensitive), snippetAt(slot));
    }
    return out;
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
    bool mayBeExact = m_exactCount > 0;
    bool mayBeInsensitive = m_insensitiveCount > 0;
    // An ASCII character before another (or at the end) stays the first unit of both keys: nothing
    // composes with it, and lower-casing keeps it ASCII.
    if (!text.isEmpty() && text.front().unicode() < 0x80 && (text.size() == 1 || text.at(1).unicode() < 0x80)) {
        const char16_t first = text.front().unicode();
        const char16_t lowered = first >= u'A' && first <= u'Z' ? char16_t(first + (u'a' - u'A')) : first;
        mayBeExact = mayBeExact && m_exactFirstUnits[first];
        mayBeInsensitive = mayBeInsensitive && m_insensitiveFirstUnits[lowered];
    }
    if (!mayBeExact && !mayBeInsensitive)
        return nullptr;
    const QString typed = text.toString();
    if (mayBeExact) {
        const QString key = exactKey(typed);
        const qsizetype at = slotOf(m_exact, key, hashOf(key), false);
        if (!m_exact.at(at).isEmpty())
            return &snippetAt(m_exact.at(at));
    }
    if (mayBeInsensitive) {
        const QString key = insensitiveKey(typed);
        const qsizetype at = slotOf(m_insensitive, key, hashOf(key), true);
        if (!m_insensitive.at(at).isEmpty())
            return &snippetAt(m_insensitive.at(at));
    }
    return nullptr;
}

std::optional<Snippet> StoreMatcher::find(const QString &text) const
{
    if (const Snippet *found = lookup(text))
        return *found;
    return std::nullopt;
}

StoreMatcher::TailStarts StoreMatcher::tailStarts(const QString &buffer, qsizetype count)
{
    TailStarts starts;
    const qsizetype size = buffer.size();
    const qsizetype characters = std::clamp<qsizetype>(count, 0, size);
    const qsizetype from = size - characters;
    // Between two ASCII units there is a character boundary except inside CR LF; the unit before
    // the first character decides whether it starts one. Walked from the end, where text of other
    // scripts is told at once.
    bool plain = true;
    for (qsizetype i = size - 1; i >= std::max<qsizetype>(from, 1) && plain; --i) {
        const char16_t before = buffer.at(i - 1).unicode();
        const char16_t unit = buffer.at(i).unicode();
        plain = before < 0x80 && unit < 0x80 && !(before == u'\r' && unit == u'\n');
    }
    if (plain) {
        starts.resize(characters + 1);
        for (qsizetype i = 0; i <= characters; ++i)
            starts[i] = from + i;
        return starts;
    }
    const QList<qsizetype> split = Text::tailBoundaries(buffer, count);
    starts.append(split.constData(), split.size());
    return starts;
}

std::optional<StoreMatcher::Match> StoreMatcher::match(const QString &buffer) const
{
    if (m_maxLength <= 0 || buffer.isEmpty())
        return std::nullopt;
    // Without immediate expansion a trigger needs a terminator, a character that is no part of a
    // word: most keys type a letter and end the buffer in one. An ASCII letter after an ASCII
    // character is a character of its own, so that is told without splitting the tail.
    if (!m_immediate) {
        const qsizetype last = buffer.size() - 1;
        if (buffer.at(last).unicode() < 0x80 && (last == 0 || buffer.at(last - 1).unicode() < 0x80)
            && isWordCharacter(buffer.at(last).unicode()))
            return std::nullopt;
    }

    // Only the tail can hold a trigger: the longest one, its terminator and the character before
    // it. Splitting just that much keeps the cost per key independent of the buffer and library.
    const TailStarts starts = tailStarts(buffer, qsizetype(m_maxLength) + 2);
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
