#include "Matching/SnippetSearchIndex.h"

#include "Text/Text.h"

#include <unicode/coll.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstring>

namespace {

bool isLetterOrNumber(char32_t c)
{
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

char32_t firstCodePoint(const QString &text)
{
    if (text.size() >= 2 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate())
        return QChar::surrogateToUcs4(text.at(0), text.at(1));
    return text.at(0).unicode();
}

// Abbreviations are often written with a sigil of their own (";sig", "//sig"); searching for the
// word should find them as well as it finds "sig". The units before the first character that is a
// letter or number; all of them when none is.
qsizetype leadingSigils(const QString &text)
{
    if (text.isEmpty() || isLetterOrNumber(firstCodePoint(text)))
        return 0;
    const QStringList characters = Text::graphemes(text);
    qsizetype offset = 0;
    for (const QString &character : characters) {
        if (isLetterOrNumber(firstCodePoint(character)))
            return offset;
        offset += character.size();
    }
    return text.size();
}

bool isAsciiUnit(QChar unit)
{
    return unit.unicode() < 0x80;
}

bool isAsciiUnit(char unit)
{
    return uchar(unit) < 0x80;
}

QByteArray folded(const QString &text)
{
    return Text::lowerCanonical(text).toUtf8();
}

// The bytes of `text` in UTF-8, which its folded form nearly always takes as well.
qsizetype utf8Size(const QString &text)
{
    qsizetype size = 0;
    for (const QChar c : text)
        size += c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 || c.isSurrogate() ? 2 : 3;
    return size;
}

} // namespace

SnippetSearchIndex::SnippetSearchIndex(const QList<SnippetGroup> &groups)
{
    // Sized from the texts as written (folding rarely changes a length), so the folded texts go
    // straight into their place without temporary copies or regrowing a text of many megabytes.
    qsizetype count = 0;
    qsizetype abbreviationsSize = 0;
    qsizetype labelsSize = 0;
    qsizetype contentsSize = 0;
    for (const SnippetGroup &group : groups) {
        count += group.snippets.size();
        for (const Snippet &snippet : group.snippets) {
            abbreviationsSize += snippet.abbreviation.size();
            labelsSize += utf8Size(snippet.label);
            contentsSize += utf8Size(snippet.content);
        }
    }
    m_entries.reserve(size_t(count));
    m_groupSizes.reserve(size_t(groups.size()));
    m_abbreviationStarts.reserve(size_t(count) + 1);
    m_labelStarts.reserve(size_t(count) + 1);
    m_contentStarts.reserve(size_t(count) + 1);
    m_abbreviations.reserve(abbreviationsSize);
    m_labels.reserve(labelsSize);
    m_contents.reserve(contentsSize);
    for (const SnippetGroup &group : groups) {
        m_groupSizes.push_back(group.snippets.size());
        for (const Snippet &snippet : group.snippets) {
            const QString abbreviation = Text::lowerCanonical(snippet.abbreviation);
            m_entries.push_back(entryOf(snippet, abbreviation));
            m_abbreviationStarts.push_back(m_abbreviations.size());
            m_abbreviations.append(abbreviation);
            m_labelStarts.push_back(m_labels.size());
            m_labels.append(folded(snippet.label));
            m_contentStarts.push_back(m_contents.size());
            m_contents.append(folded(snippet.content));
        }
    }
    m_abbreviationStarts.push_back(m_abbreviations.size());
    m_labelStarts.push_back(m_labels.size());
    m_contentStarts.push_back(m_contents.size());
    // A folded text longer than its original grew the text beyond its reserve.
    m_labels.squeeze();
    m_contents.squeeze();
}

SnippetSearchIndex::Entry SnippetSearchIndex::entryOf(const Snippet &snippet, const QString &foldedAbbreviation)
{
    Entry entry;
    entry.sigils = qint32(leadingSigils(foldedAbbreviation));
    entry.length = qint32(Text::length(snippet.abbreviation));
    return entry;
}

template <typename Text>
void SnippetSearchIndex::splice(Text &all, std::vector<qsizetype> &starts, qsizetype i, const Text &text,
                                bool inserted)
{
    const size_t at = size_t(i);
    if (inserted)
        starts.insert(starts.begin() + qsizetype(at) + 1, starts[at]);
    const qsizetype begin = starts[at];
    const qsizetype end = starts[at + 1];
    const qsizetype delta = text.size() - (end - begin);
    // Moved in place rather than by replace(), which makes the whole text anew whenever it has to
    // grow: the index is built without room to spare, so the first key typed into any snippet
    // waited for a copy of every folded text in the library. resize() reallocates instead, which
    // for a text of megabytes the allocator does by moving its pages rather than copying them.
    const qsizetype tail = all.size() - end;
    if (delta > 0)
        all.resize(all.size() + delta);
    auto *units = all.data();
    std::memmove(units + end + delta, units + end, size_t(tail) * sizeof(*units));
    std::copy(text.cbegin(), text.cend(), units + begin);
    if (delta < 0)
        all.truncate(all.size() + delta);
    for (size_t next = at + 1; next < starts.size(); ++next)
        starts[next] += delta;
}

template <typename Text>
void SnippetSearchIndex::unsplice(Text &all, std::vector<qsizetype> &starts, qsizetype i)
{
    const size_t at = size_t(i);
    const qsizetype length = starts[at + 1] - starts[at];
    all.remove(starts[at], length);
    starts.erase(starts.begin() + qsizetype(at) + 1);
    for (size_t next = at + 1; next < starts.size(); ++next)
        starts[next] -= length;
}

void SnippetSearchIndex::dropCollationKeyOf(qsizetype i)
{
    if (size_t(i) < m_hasCollationKey.size()) {
        m_hasCollationKey[size_t(i)] = false;
        m_collationKeys[size_t(i)] = QByteArray();
    }
    m_collationRanks.clear();
}

void SnippetSearchIndex::replaceSnippet(qsizetype i, const Snippet &snippet, bool abbreviationChanged)
{
    const QString abbreviation = Text::lowerCanonical(snippet.abbreviation);
    m_entries[size_t(i)] = entryOf(snippet, abbreviation);
    splice(m_abbreviations, m_abbreviationStarts, i, abbreviation, false);
    splice(m_labels, m_labelStarts, i, folded(snippet.label), false);
    splice(m_contents, m_contentStarts, i, folded(snippet.content), false);
    if (abbreviationChanged)
        dropCollationKeyOf(i);
}

void SnippetSearchIndex::insertSnippet(qsizetype group, qsizetype i, const Snippet &snippet)
{
    const QString abbreviation = Text::lowerCanonical(snippet.abbreviation);
    m_entries.insert(m_entries.begin() + i, entryOf(snippet, abbreviation));
    ++m_groupSizes[size_t(group)];
    splice(m_abbreviations, m_abbreviationStarts, i, abbreviation, true);
    splice(m_labels, m_labelStarts, i, folded(snippet.label), true);
    splice(m_contents, m_contentStarts, i, folded(snippet.content), true);
    if (m_collationKeys.size() == m_entries.size() - 1) {
        m_collationKeys.insert(m_collationKeys.begin() + i, QByteArray());
        m_hasCollationKey.insert(m_hasCollationKey.begin() + i, false);
    }
    // The new entry's place among the others needs its key, which needs a collator.
    m_collationRanks.clear();
}

void SnippetSearchIndex::removeSnippet(qsizetype group, qsizetype i)
{
    m_entries.erase(m_entries.begin() + i);
    --m_groupSizes[size_t(group)];
    unsplice(m_abbreviations, m_abbreviationStarts, i);
    unsplice(m_labels, m_labelStarts, i);
    unsplice(m_contents, m_contentStarts, i);
    if (m_collationKeys.size() == m_entries.size() + 1) {
        m_collationKeys.erase(m_collationKeys.begin() + i);
        m_hasCollationKey.erase(m_hasCollationKey.begin() + i);
    }
    // The others keep their order: each place after the removed one moves up by one.
    if (m_collationRanks.size() == m_entries.size() + 1) {
        const quint32 removed = m_collationRanks[size_t(i)];
        m_collationRanks.erase(m_collationRanks.begin() + i);
        for (quint32 &rank : m_collationRanks) {
            if (rank > removed)
                --rank;
        }
    } else {
        m_collationRanks.clear();
    }
}

template <typename View>
qsizetype SnippetSearchIndex::find(View text, View needle, qsizetype from)
{
    // One unit is looked for with the vectorised character search, which skips most of the text;
    // a hash over every position costs more for the short needles typed into the palette. The
    // unit is the needle's first one beyond ASCII when it has one (rarer in most libraries than
    // the letters around it; in UTF-8 the lead byte of that character), else its first.
    const auto isAscii = [](auto unit) { return isAsciiUnit(unit); };
    const auto nonAscii = std::find_if_not(needle.begin(), needle.end(), isAscii);
    const qsizetype anchor = nonAscii == needle.end() ? 0 : nonAscii - needle.begin();
    const auto unit = needle[anchor];
    const qsizetype last = text.size() - needle.size();
    while (from <= last) {
        const qsizetype at = text.indexOf(unit, from + anchor);
        if (at < 0 || at - anchor > last)
            return -1;
        if (text.sliced(at - anchor, needle.size()) == needle)
            return at - anchor;
        from = at - anchor + 1;
    }
    return -1;
}

template qsizetype SnippetSearchIndex::find(QStringView, QStringView, qsizetype);
template qsizetype SnippetSearchIndex::find(QByteArrayView, QByteArrayView, qsizetype);

const QByteArray &SnippetSearchIndex::collationKey(qsizetype i, const icu::Collator &collator,
                                                   const QString &localeName, const QString &abbreviation) const
{
    if (m_collationLocale != localeName)
        m_collationRanks.clear();
    if (m_collationLocale != localeName || m_collationKeys.size() != m_entries.size()) {
        m_collationLocale = localeName;
        m_collationKeys.assign(m_entries.size(), QByteArray());
        m_hasCollationKey.assign(m_entries.size(), false);
    }
    if (!m_hasCollationKey[size_t(i)]) {
        m_collationKeys[size_t(i)] = sortKey(collator, abbreviation);
        m_hasCollationKey[size_t(i)] = true;
    }
    return m_collationKeys[size_t(i)];
}

QByteArray SnippetSearchIndex::sortKey(const icu::Collator &collator, const QString &text)
{
    const icu::UnicodeString source(false, reinterpret_cast<const char16_t *>(text.utf16()),
                                    static_cast<int32_t>(text.size()));
    QByteArray key(64, Qt::Uninitialized);
    int32_t needed = collator.getSortKey(source, reinterpret_cast<uint8_t *>(key.data()),
                                         static_cast<int32_t>(key.size()));
    if (needed > key.size()) {
        key.resize(needed);
        needed = collator.getSortKey(source, reinterpret_cast<uint8_t *>(key.data()), needed);
    }
    key.resize(needed);
    return key;
}

const std::vector<quint32> &SnippetSearchIndex::collationRanks(const QList<SnippetGroup> &groups,
                                                               const icu::Collator &collator,
                                                               const QString &localeName) const
{
    if (hasCollationRanks(localeName))
        return m_collationRanks;
    // The keys are needed only to find the places: they are made here, kept no longer, and the
    // keys kept for smaller ties are let go too, as the places answer every tie from now on.
    const bool sameLocale = m_collationLocale == localeName && m_collationKeys.size() == m_entries.size();
    std::vector<QByteArray> keys;
    keys.reserve(m_entries.size());
    qsizetype i = 0;
    for (const SnippetGroup &group : groups) {
        for (const Snippet &snippet : group.snippets) {
            keys.push_back(sameLocale && m_hasCollationKey[size_t(i)] ? m_collationKeys[size_t(i)]
                                                                       : sortKey(collator, snippet.abbreviation));
            ++i;
        }
    }
    m_collationLocale = localeName;
    m_collationKeys = {};
    m_hasCollationKey = {};
    std::vector<quint32> order(m_entries.size());
    for (size_t at = 0; at < order.size(); ++at)
        order[at] = quint32(at);
    std::sort(order.begin(), order.end(), [&](quint32 a, quint32 b) {
        const int byKey = keys[a].compare(keys[b]);
        return byKey != 0 ? byKey < 0 : a < b;
    });
    m_collationRanks.assign(m_entries.size(), 0);
    for (size_t place = 0; place < order.size(); ++place)
        m_collationRanks[order[place]] = quint32(place);
    return m_collationRanks;
}

bool SnippetSearchIndex::fits(const QList<SnippetGroup> &groups) const
{
    if (qsizetype(m_groupSizes.size()) != groups.size())
        return false;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        if (m_groupSizes[size_t(i)] != groups.at(i).snippets.size())
            return false;
    }
    return true;
}
