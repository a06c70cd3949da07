#include "Matching/SnippetSearchIndex.h"

#include "Matching/AsciiFold.h"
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

} // namespace

SnippetSearchIndex::SnippetSearchIndex(const QList<SnippetGroup> &groups)
{
    // Sized from the abbreviations as written (folding rarely changes a length), so the folded
    // ones go straight into their place without regrowing the text.
    qsizetype count = 0;
    qsizetype abbreviationsSize = 0;
    for (const SnippetGroup &group : groups) {
        count += group.snippets.size();
        for (const Snippet &snippet : group.snippets)
            abbreviationsSize += snippet.abbreviation.size();
    }
    m_entries.reserve(size_t(count));
    m_snippets.reserve(size_t(groups.size()));
    m_groupStarts.reserve(size_t(groups.size()) + 1);
    m_abbreviationStarts.reserve(size_t(count) + 1);
    m_abbreviations.reserve(abbreviationsSize);
    qsizetype i = 0;
    for (const SnippetGroup &group : groups) {
        m_snippets.push_back(group.snippets);
        for (const Snippet &snippet : group.snippets) {
            const QString abbreviation = Text::lowerCanonical(snippet.abbreviation);
            m_entries.push_back(entryOf(snippet, abbreviation));
            m_abbreviationStarts.push_back(quint32(m_abbreviations.size()));
            m_abbreviations.append(abbreviation);
            m_labels.append(i, snippet.label);
            m_contents.append(i, snippet.content);
            ++i;
        }
        m_groupStarts.push_back(i);
    }
    m_abbreviationStarts.push_back(quint32(m_abbreviations.size()));
    // A folded text longer than its original grew the text beyond its reserve.
    m_abbreviations.squeeze();
    m_labels.squeeze();
    m_contents.squeeze();
}

void SnippetSearchIndex::appendGroup()
{
    m_snippets.emplace_back();
    m_groupStarts.push_back(m_groupStarts.back());
}

qsizetype SnippetSearchIndex::groupOf(qsizetype i) const
{
    return std::upper_bound(m_groupStarts.cbegin(), m_groupStarts.cend() - 1, i) - m_groupStarts.cbegin() - 1;
}

const Snippet &SnippetSearchIndex::snippetAt(qsizetype i) const
{
    const qsizetype group = groupOf(i);
    return m_snippets[size_t(group)].at(i - m_groupStarts[size_t(group)]);
}

namespace {

// Asks for the first few lines of `text` to be brought into the cache. Written out for x86, as the
// compiler dropped its own prefetch built-in from this loop.
void prefetchText(const QString &text)
{
    const auto *bytes = reinterpret_cast<const char *>(text.constData());
    const qsizetype size = std::min<qsizetype>(text.size() * qsizetype(sizeof(QChar)), 384);
    for (qsizetype offset = 0; offset < size; offset += 64) {
#if defined(__x86_64__) || defined(__i386__)
        asm volatile("prefetcht0 (%0)" : : "r"(bytes + offset));
#else
        __builtin_prefetch(bytes + offset);
#endif
    }
}

} // namespace

void SnippetSearchIndex::forEachOwnTextHolding(QString Snippet::*text, const std::vector<qsizetype> &copied,
                                               QStringView needle, OwnTextVisit visit, void *context) const
{
    // Each text is a block of memory of its own, which the processor cannot foresee: the texts of
    // the snippets a few places ahead are asked for while this one is searched.
    constexpr qsizetype ahead = 8;
    const AsciiFold::Finder finder(needle);
    size_t nextCopied = 0;
    qsizetype i = 0;
    for (const QList<Snippet> &snippets : m_snippets) {
        const Snippet *first = snippets.constData();
        const qsizetype count = snippets.size();
        for (qsizetype at = 0; at < std::min(ahead, count); ++at)
            prefetchText(first[at].*text);
        for (qsizetype at = 0; at < count; ++at, ++i) {
            if (at + ahead < count)
                prefetchText(first[at + ahead].*text);
            if (nextCopied < copied.size() && copied[nextCopied] == i) {
                ++nextCopied;
                continue;
            }
            const QString &own = first[at].*text;
            if (const qsizetype found = finder.indexIn(own); found >= 0)
                visit(context, i, QStringView(own), found);
        }
    }
}

QString SnippetSearchIndex::folded(const FoldedTexts &copies, QString Snippet::*text, qsizetype i) const
{
    if (const std::optional<QStringView> copy = copies.copyOf(i))
        return copy->toString();
    return AsciiFold::lowered(snippetAt(i).*text);
}

SnippetSearchIndex::Entry SnippetSearchIndex::entryOf(const Snippet &snippet, const QString &foldedAbbreviation)
{
    Entry entry;
    entry.sigils = qint32(leadingSigils(foldedAbbreviation));
    entry.length = qint32(Text::length(snippet.abbreviation));
    return entry;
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
    const qsizetype group = groupOf(i);
    m_snippets[size_t(group)][i - m_groupStarts[size_t(group)]] = snippet;
    TextBlock::splice(m_abbreviations, m_abbreviationStarts, i, abbreviation, false);
    m_labels.replace(i, snippet.label);
    m_contents.replace(i, snippet.content);
    if (abbreviationChanged)
        dropCollationKeyOf(i);
}

void SnippetSearchIndex::insertSnippet(qsizetype group, qsizetype i, const Snippet &snippet)
{
    const QString abbreviation = Text::lowerCanonical(snippet.abbreviation);
    m_entries.insert(m_entries.begin() + i, entryOf(snippet, abbreviation));
    m_snippets[size_t(group)].insert(i - m_groupStarts[size_t(group)], snippet);
    for (size_t next = size_t(group) + 1; next < m_groupStarts.size(); ++next)
        ++m_groupStarts[next];
    TextBlock::splice(m_abbreviations, m_abbreviationStarts, i, abbreviation, true);
    m_labels.insert(i, snippet.label);
    m_contents.insert(i, snippet.content);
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
    m_snippets[size_t(group)].removeAt(i - m_groupStarts[size_t(group)]);
    for (size_t next = size_t(group) + 1; next < m_groupStarts.size(); ++next)
        --m_groupStarts[next];
    TextBlock::unsplice(m_abbreviations, m_abbreviationStarts, i);
    m_labels.remove(i);
    m_contents.remove(i);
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
    if (qsizetype(m_snippets.size()) != groups.size())
        return false;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        if (m_snippets[size_t(i)].size() != groups.at(i).snippets.size())
            return false;
    }
    return true;
}
