#include "Matching/SnippetSearchIndex.h"

#include "Text/Text.h"

#include <unicode/coll.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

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
// word should find them as well as it finds "sig".
QString strippingLeadingSigils(const QString &text)
{
    if (text.isEmpty() || isLetterOrNumber(firstCodePoint(text)))
        return text;
    const QStringList characters = Text::graphemes(text);
    qsizetype offset = 0;
    for (const QString &character : characters) {
        if (isLetterOrNumber(firstCodePoint(character)))
            return text.mid(offset);
        offset += character.size();
    }
    return QString();
}

} // namespace

SnippetSearchIndex::SnippetSearchIndex(const QList<SnippetGroup> &groups)
{
    // Sized from the texts as written (folding rarely changes a length), so the folded texts go
    // straight into their place without temporary copies or regrowing a text of many megabytes.
    qsizetype count = 0;
    qsizetype labelsSize = 0;
    qsizetype contentsSize = 0;
    for (const SnippetGroup &group : groups) {
        count += group.snippets.size();
        for (const Snippet &snippet : group.snippets) {
            labelsSize += snippet.label.size();
            contentsSize += snippet.content.size();
        }
    }
    m_entries.reserve(size_t(count));
    m_groupSizes.reserve(size_t(groups.size()));
    m_labelStarts.reserve(size_t(count) + 1);
    m_contentStarts.reserve(size_t(count) + 1);
    m_labels.reserve(labelsSize);
    m_contents.reserve(contentsSize);
    for (const SnippetGroup &group : groups) {
        m_groupSizes.push_back(group.snippets.size());
        for (const Snippet &snippet : group.snippets) {
            Entry entry;
            entry.abbreviation = Text::lowerCanonical(snippet.abbreviation);
            entry.stripped = strippingLeadingSigils(entry.abbreviation);
            entry.length = Text::length(snippet.abbreviation);
            m_entries.push_back(std::move(entry));
            m_labelStarts.push_back(m_labels.size());
            m_labels.append(Text::lowerCanonical(snippet.label));
            m_contentStarts.push_back(m_contents.size());
            m_contents.append(Text::lowerCanonical(snippet.content));
        }
    }
    m_labelStarts.push_back(m_labels.size());
    m_contentStarts.push_back(m_contents.size());
}

qsizetype SnippetSearchIndex::find(QStringView text, QStringView needle, qsizetype from)
{
    // The first unit is looked for with the vectorised character search, which skips most of the
    // text; a hash over every position costs more for the short needles typed into the palette.
    const QChar first = needle.front();
    const QStringView rest = needle.sliced(1);
    const qsizetype last = text.size() - needle.size();
    while (from <= last) {
        const qsizetype at = text.indexOf(first, from);
        if (at < 0 || at > last)
            return -1;
        if (text.sliced(at + 1, rest.size()) == rest)
            return at;
        from = at + 1;
    }
    return -1;
}

const QByteArray &SnippetSearchIndex::collationKey(qsizetype i, const icu::Collator &collator,
                                                   const QString &localeName, const QString &abbreviation) const
{
    if (m_collationLocale != localeName || m_collationKeys.size() != m_entries.size()) {
        m_collationLocale = localeName;
        m_collationKeys.assign(m_entries.size(), QByteArray());
        m_hasCollationKey.assign(m_entries.size(), false);
    }
    if (!m_hasCollationKey[size_t(i)]) {
        const icu::UnicodeString source(false, reinterpret_cast<const char16_t *>(abbreviation.utf16()),
                                        static_cast<int32_t>(abbreviation.size()));
        QByteArray key(64, Qt::Uninitialized);
        int32_t needed = collator.getSortKey(source, reinterpret_cast<uint8_t *>(key.data()),
                                             static_cast<int32_t>(key.size()));
        if (needed > key.size()) {
            key.resize(needed);
            needed = collator.getSortKey(source, reinterpret_cast<uint8_t *>(key.data()), needed);
        }
        key.resize(needed);
        m_collationKeys[size_t(i)] = std::move(key);
        m_hasCollationKey[size_t(i)] = true;
    }
    return m_collationKeys[size_t(i)];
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
