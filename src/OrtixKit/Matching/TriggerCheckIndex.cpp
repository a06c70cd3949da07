#include "Matching/TriggerCheckIndex.h"

#include "Matching/Triggers.h"
#include "Text/Text.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace {

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// Plain (ASCII) text is its own composed form and lowers letter by letter; the lowered text shares
// the original when it has no capitals.
QString asciiLowered(const QString &text)
{
    const auto isCapital = [](QChar c) { return c.unicode() >= u'A' && c.unicode() <= u'Z'; };
    if (std::none_of(text.begin(), text.end(), isCapital))
        return text;
    QString lowered = text;
    for (QChar &c : lowered) {
        if (isCapital(c))
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return lowered;
}

// Keys compare as plain code units, inlined: sorting a large library's keys makes millions of
// comparisons of short texts.
std::u16string_view units(QStringView text)
{
    return {text.utf16(), size_t(text.size())};
}

} // namespace

template <typename Visit>
void TriggerCheckIndex::fileUnder(const QString &prefix, qsizetype group, const Snippet &snippet, Visit &&visit)
{
    if (snippet.abbreviation.isEmpty())
        return;
    Keys keys = keysOf(prefix, snippet);
    if (!isLive(group, snippet)) {
        visit(m_exact, std::move(keys.exact), false);
        return;
    }
    const bool exactToo = keys.exact == keys.blind;
    if (!exactToo)
        visit(m_exact, std::move(keys.exact), false);
    visit(m_blind, std::move(keys.blind), exactToo);
}

TriggerCheckIndex::TriggerCheckIndex(const QList<SnippetGroup> &groups, const AppSettings &settings)
    : m_groups(groups)
    , m_settings(settings)
{
    qsizetype count = 0;
    for (const SnippetGroup &group : std::as_const(m_groups))
        count += group.snippets.size();
    m_exact.reserve(size_t(count));
    m_blind.reserve(size_t(count));
    for (qsizetype g = 0; g < m_groups.size(); ++g) {
        const SnippetGroup &group = m_groups.at(g);
        const QString prefix = groupPrefix(g);
        for (qsizetype s = 0; s < group.snippets.size(); ++s) {
            fileUnder(prefix, g, group.snippets.at(s), [&](Table &table, const QString &key, bool exactToo) {
                table.push_back(entry(key, Place{g, s}, exactToo));
            });
        }
    }
    // The store grew by doubling; the room beyond its keys is not needed again until an edit.
    m_keyStore.shrink_to_fit();
    sortTable(m_exact);
    sortTable(m_blind);
}

TriggerCheckIndex::Entry TriggerCheckIndex::entry(QStringView key, const Place &place, bool exactToo)
{
    const auto size = qint32(key.size());
    const auto stored = qint32(m_keyStore.size());
    if (size > stored || units(key) != std::u16string_view(m_keyStore.data() + stored - size, size_t(size)))
        m_keyStore.insert(m_keyStore.end(), key.utf16(), key.utf16() + size);
    return Entry{qint32(m_keyStore.size()) - size, quint32(size), exactToo, place};
}

void TriggerCheckIndex::sortTable(Table &table) const
{
    std::sort(table.begin(), table.end(), [this](const Entry &a, const Entry &b) {
        const int order = units(keyOf(a)).compare(units(keyOf(b)));
        return order < 0 || (order == 0 && a.place < b.place);
    });
}

TriggerCheckIndex::Table::const_iterator TriggerCheckIndex::runOf(const Table &table, QStringView key) const
{
    return std::lower_bound(table.cbegin(), table.cend(), units(key),
                            [this](const Entry &entry, std::u16string_view sought) {
                                return units(keyOf(entry)) < sought;
                            });
}

void TriggerCheckIndex::insertEntry(Table &table, Entry entry)
{
    const QStringView key = keyOf(entry);
    auto at = runOf(table, key);
    while (at != table.cend() && keyOf(*at) == key && at->place < entry.place)
        ++at;
    table.insert(at, entry);
}

void TriggerCheckIndex::eraseEntry(Table &table, QStringView key, const Place &place)
{
    for (auto at = runOf(table, key); at != table.cend() && keyOf(*at) == key; ++at) {
        if (at->place == place) {
            m_erasedKeyUnits += at->keySize;
            table.erase(at);
            return;
        }
    }
}

void TriggerCheckIndex::compactKeys()
{
    if (m_erasedKeyUnits * 2 <= qsizetype(m_keyStore.size()))
        return;
    // Texts shared by entries stay shared.
    std::vector<char16_t> store;
    std::unordered_map<quint64, qint32> movedTo;
    for (Table *table : {&m_exact, &m_blind}) {
        for (Entry &entry : *table) {
            const auto [moved, first] =
                movedTo.try_emplace((quint64(quint32(entry.keyAt)) << 32) | quint32(entry.keySize), qint32(store.size()));
            if (first) {
                store.insert(store.end(), m_keyStore.begin() + entry.keyAt,
                             m_keyStore.begin() + entry.keyAt + entry.keySize);
            }
            entry.keyAt = moved->second;
        }
    }
    m_keyStore = std::move(store);
    m_erasedKeyUnits = 0;
}

bool TriggerCheckIndex::describes(const QList<SnippetGroup> &groups, const AppSettings &settings) const
{
    return groups.constData() == m_groups.constData() && groups.size() == m_groups.size()
        && settings.prefix == m_settings.prefix;
}

TriggerCheckIndex::Keys TriggerCheckIndex::keysOf(const QString &prefix, const Snippet &snippet)
{
    // Without a prefix the key is the snippet's own text, shared rather than copied.
    return keysOf(prefix.isEmpty() ? snippet.abbreviation : prefix + snippet.abbreviation);
}

TriggerCheckIndex::Keys TriggerCheckIndex::keysOf(const QString &trigger)
{
    if (isAscii(trigger))
        return Keys{trigger, asciiLowered(trigger)};
    // Lowered from the composed form, as Text::lowerCanonical does, without composing it twice.
    const QString composed = Text::canonical(trigger);
    return Keys{composed, Text::canonical(Text::lower(composed))};
}

QString TriggerCheckIndex::groupPrefix(qsizetype group) const
{
    return Triggers::prefix(m_groups.at(group), m_settings);
}

bool TriggerCheckIndex::isLive(qsizetype group, const Snippet &snippet) const
{
    return m_groups.at(group).enabled && snippet.enabled && !snippet.abbreviation.isEmpty();
}

QSet<QUuid> TriggerCheckIndex::conflictingSnippetIDs() const
{
    // Made when first asked after a change: a keystroke in a trigger changes it, a list shows it
    // once the typing pauses.
    if (!m_conflicting) {
        QSet<QUuid> conflicting;
        // Two live snippets compete when the trigger index files them under one key: the lowered
        // trigger of one that matches in any case, the exact trigger of one that does not. Such
        // keys are equal only where the lowered triggers are, so the competitors of a snippet are
        // all in its run of the lowered table, and most runs hold one snippet.
        std::vector<std::pair<QString, const QUuid *>> competing;
        for (auto run = m_blind.cbegin(); run != m_blind.cend();) {
            auto end = run + 1;
            while (end != m_blind.cend() && keyOf(*end) == keyOf(*run))
                ++end;
            competing.clear();
            for (auto it = run; end - run > 1 && it != end; ++it) {
                const Snippet &snippet = m_groups.at(it->place.group).snippets.at(it->place.snippet);
                competing.emplace_back(snippet.matchesCaseInsensitively()
                                           ? keyOf(*it).toString()
                                           : keysOf(groupPrefix(it->place.group), snippet).exact,
                                       &snippet.id);
            }
            std::sort(competing.begin(), competing.end(),
                      [](const auto &a, const auto &b) { return units(a.first) < units(b.first); });
            for (auto key = competing.cbegin(); key != competing.cend();) {
                auto keyEnd = key + 1;
                while (keyEnd != competing.cend() && keyEnd->first == key->first)
                    ++keyEnd;
                for (auto it = key; keyEnd - key > 1 && it != keyEnd; ++it)
                    conflicting.insert(*it->second);
                key = keyEnd;
            }
            run = end;
        }
        m_conflicting = std::move(conflicting);
    }
    return *m_conflicting;
}

QList<SearchHit> TriggerCheckIndex::snippetsClaiming(const QString &abbreviation, const std::optional<QUuid> &groupID,
                                                     const QUuid &excluding) const
{
    if (abbreviation.isEmpty())
        return {};
    const QString target = keysOf(Triggers::prefix(groupID, m_groups, m_settings) + abbreviation).exact;
    Places places;
    const auto take = [&](const Place &place) {
        if (m_groups.at(place.group).snippets.at(place.snippet).id != excluding)
            places.push_back(place);
    };
    for (auto it = runOf(m_exact, target); it != m_exact.cend() && keyOf(*it) == target; ++it)
        take(it->place);
    for (auto it = runOf(m_blind, target); it != m_blind.cend() && keyOf(*it) == target; ++it) {
        if (it->exactToo)
            take(it->place);
    }
    // Each table's run is in library order; together they are not.
    std::sort(places.begin(), places.end());
    return hitsAt(std::move(places));
}

QList<SearchHit> TriggerCheckIndex::snippetsOverlapping(const QString &abbreviation,
                                                        const std::optional<QUuid> &groupID,
                                                        const QUuid &excluding) const
{
    if (abbreviation.isEmpty())
        return {};
    const QString target = keysOf(Triggers::prefix(groupID, m_groups, m_settings) + abbreviation).blind;
    Places places;
    const auto take = [&](const Place &place) {
        if (m_groups.at(place.group).snippets.at(place.snippet).id != excluding)
            places.push_back(place);
    };
    // Shorter triggers that start the target: each is one of its beginnings, ending between two
    // characters.
    for (qsizetype length = 1; length < target.size(); ++length) {
        const QStringView beginning = QStringView(target).first(length);
        for (auto it = runOf(m_blind, beginning); it != m_blind.cend() && keyOf(*it) == beginning; ++it) {
            if (Text::startsWithCanonical(target, beginning.toString()))
                take(it->place);
        }
    }
    // Longer triggers that the target starts: they follow it.
    for (auto it = runOf(m_blind, target); it != m_blind.cend() && keyOf(*it).startsWith(target); ++it) {
        if (it->keySize > target.size() && Text::startsWithCanonical(keyOf(*it).toString(), target))
            take(it->place);
    }
    std::sort(places.begin(), places.end());
    return hitsAt(std::move(places));
}

QList<SearchHit> TriggerCheckIndex::hitsAt(Places places) const
{
    QList<SearchHit> hits;
    hits.reserve(qsizetype(places.size()));
    for (const Place &place : places) {
        const SnippetGroup &group = m_groups.at(place.group);
        hits.append(SearchHit{group.snippets.at(place.snippet), group.id, group.name, 0});
    }
    return hits;
}

void TriggerCheckIndex::follow(const QList<SnippetGroup> &groups)
{
    m_groups = groups;
}

void TriggerCheckIndex::replaceSnippet(const QList<SnippetGroup> &groups, qsizetype group, qsizetype position,
                                       const Snippet &before)
{
    const Snippet &after = groups.at(group).snippets.at(position);
    const bool sameTrigger = before.abbreviation == after.abbreviation && before.enabled == after.enabled
        && before.matchesCaseInsensitively() == after.matchesCaseInsensitively();
    if (!sameTrigger)
        remove(group, position, before);
    m_groups = groups;
    if (!sameTrigger)
        add(group, position, after);
}

void TriggerCheckIndex::insertSnippet(const QList<SnippetGroup> &groups, qsizetype group, qsizetype position)
{
    shiftPlaces(group, position, 1);
    m_groups = groups;
    add(group, position, m_groups.at(group).snippets.at(position));
}

void TriggerCheckIndex::removeSnippet(const QList<SnippetGroup> &groups, qsizetype group, qsizetype position,
                                      const Snippet &removed)
{
    remove(group, position, removed);
    shiftPlaces(group, position + 1, -1);
    m_groups = groups;
}

void TriggerCheckIndex::shiftPlaces(qsizetype group, qsizetype position, qsizetype shift)
{
    for (Table *table : {&m_exact, &m_blind}) {
        for (Entry &entry : *table) {
            if (entry.place.group == group && entry.place.snippet >= position)
                entry.place.snippet += qint32(shift);
        }
    }
}

void TriggerCheckIndex::add(qsizetype group, qsizetype position, const Snippet &snippet)
{
    const Place place{group, position};
    fileUnder(groupPrefix(group), group, snippet,
              [&](Table &table, const QString &key, bool exactToo) { insertEntry(table, entry(key, place, exactToo)); });
    m_conflicting.reset();
}

void TriggerCheckIndex::remove(qsizetype group, qsizetype position, const Snippet &snippet)
{
    const Place place{group, position};
    fileUnder(groupPrefix(group), group, snippet,
              [&](Table &table, const QString &key, bool) { eraseEntry(table, key, place); });
    compactKeys();
    m_conflicting.reset();
}
