#pragma once

#include "Model/SnippetGroup.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <vector>

#include <unicode/coll.h>

// The library's texts as the search compares them: lowered and composed once, when the library
// changed, rather than for every snippet on every key typed into the palette. Entries follow the
// library's order, group by group, so the search walks them side by side with the groups.
//
// Labels and contents are kept one after another in one text each, so that a query looks for its
// characters in one pass over contiguous memory and only the snippets holding them are looked at
// closely. Those two are kept in UTF-8: most libraries are written mostly in ASCII, and the folded
// contents are the index's largest part, as large as the library's own texts in UTF-16. Collation keys of abbreviations, which break ties in the ranking, are made the first
// time they are needed and kept for the locale they were made in.
class SnippetSearchIndex {
public:
    struct Entry {
        qint32 length = 0;   // user-perceived characters of the abbreviation as written
        qint32 sigils = 0;   // code units of leading sigils in the folded abbreviation (";sig": 1)
    };

    SnippetSearchIndex() = default;
    explicit SnippetSearchIndex(const QList<SnippetGroup> &groups);

    // Whether this index was built from a library of the groups' shape; a search over other groups
    // would pair snippets with the wrong texts.
    bool fits(const QList<SnippetGroup> &groups) const;

    const std::vector<Entry> &entries() const { return m_entries; }

    // The folded abbreviation of entry `i`, and the same without its leading sigils (";sig" ->
    // "sig"). The texts share the index's memory: they must not outlive it or its next edit.
    QString abbreviation(qsizetype i) const
    {
        return QString::fromRawData(m_abbreviations.constData() + m_abbreviationStarts[size_t(i)],
                                    m_abbreviationStarts[size_t(i) + 1] - m_abbreviationStarts[size_t(i)]);
    }
    QString stripped(qsizetype i) const
    {
        const qsizetype start = m_abbreviationStarts[size_t(i)] + m_entries[size_t(i)].sigils;
        return QString::fromRawData(m_abbreviations.constData() + start, m_abbreviationStarts[size_t(i) + 1] - start);
    }

    // The index follows an edit of the library in place, at the cost of moving the texts after the
    // edited entry, instead of folding every text again. Entry `i` counts over all groups in
    // library order; `group` is the group that holds (or receives) it.
    // `abbreviationChanged` false keeps the entry's collation key and place.
    void replaceSnippet(qsizetype i, const Snippet &snippet, bool abbreviationChanged);
    void insertSnippet(qsizetype group, qsizetype i, const Snippet &snippet);
    void removeSnippet(qsizetype group, qsizetype i);
    void appendGroup() { m_groupSizes.push_back(0); }

    // The folded label and content of entry `i`, in UTF-8. The texts share the index's memory:
    // they live as long as the index and must not outlive it.
    QByteArrayView label(qsizetype i) const { return slice(m_labels, m_labelStarts, i); }
    QByteArrayView content(qsizetype i) const { return slice(m_contents, m_contentStarts, i); }

    // For each entry whose folded abbreviation holds `needle` as plain UTF-16 units (whose label or
    // content holds `needle`, in UTF-8, as plain bytes), in order, calls `visit(i, at)` with the
    // first place `at` in the entry's text where it does; a superset of the entries whose text
    // contains it at character boundaries.
    template <typename Visit>
    void forEachAbbreviationHolding(QStringView needle, Visit visit) const
    {
        forEachHolding(QStringView(m_abbreviations), m_abbreviationStarts, needle, visit);
    }
    template <typename Visit>
    void forEachLabelHolding(QByteArrayView needle, Visit visit) const
    {
        forEachHolding(QByteArrayView(m_labels), m_labelStarts, needle, visit);
    }
    template <typename Visit>
    void forEachContentHolding(QByteArrayView needle, Visit visit) const
    {
        forEachHolding(QByteArrayView(m_contents), m_contentStarts, needle, visit);
    }

    // The collation key of entry `i`'s abbreviation as written, by `collator` of `localeName`.
    // Keys made for another locale are dropped first. Not for use from several threads at once.
    const QByteArray &collationKey(qsizetype i, const icu::Collator &collator, const QString &localeName,
                                   const QString &abbreviation) const;

    // The place of every entry when all are ordered by the collation key of their abbreviation,
    // then by library order: comparing two places orders them as comparing their keys and then
    // their positions does. Made from `groups` (the library this index was built from) the first
    // time a search has many ties to break, kept for the locale, and followed through edits.
    const std::vector<quint32> &collationRanks(const QList<SnippetGroup> &groups, const icu::Collator &collator,
                                               const QString &localeName) const;
    bool hasCollationRanks(const QString &localeName) const
    {
        return m_collationLocale == localeName && m_collationRanks.size() == m_entries.size();
    }

private:
    static QByteArrayView slice(const QByteArray &all, const std::vector<qsizetype> &starts, qsizetype i)
    {
        return QByteArrayView(all).sliced(starts[size_t(i)], starts[size_t(i) + 1] - starts[size_t(i)]);
    }

    // The first position at or after `from` where `needle` starts in `text`, or -1.
    template <typename View>
    static qsizetype find(View text, View needle, qsizetype from);

    template <typename View, typename Visit>
    static void forEachHolding(View all, const std::vector<qsizetype> &starts, View needle, Visit visit)
    {
        if (needle.isEmpty() || starts.size() < 2)
            return;
        size_t entry = 0;
        for (qsizetype at = find(all, needle, 0); at >= 0;) {
            // The entry the occurrence starts in; occurrences only move forwards.
            while (starts[entry + 1] <= at)
                ++entry;
            const qsizetype end = starts[entry + 1];
            // One that runs into the next entry is no occurrence, and none later in this entry can
            // fit either; the next entry is searched from its start.
            if (at + needle.size() <= end)
                visit(qsizetype(entry), at - starts[entry]);
            if (end >= all.size())
                break;
            at = find(all, needle, end);
        }
    }

    static Entry entryOf(const Snippet &snippet, const QString &foldedAbbreviation);
    static QByteArray sortKey(const icu::Collator &collator, const QString &text);
    // Puts `text` in place of entry `i`'s text in `all` (an empty range for a new entry).
    template <typename Text>
    static void splice(Text &all, std::vector<qsizetype> &starts, qsizetype i, const Text &text, bool inserted);
    template <typename Text>
    static void unsplice(Text &all, std::vector<qsizetype> &starts, qsizetype i);
    void dropCollationKeyOf(qsizetype i);

    std::vector<Entry> m_entries;
    std::vector<qsizetype> m_groupSizes;
    QString m_abbreviations;
    std::vector<qsizetype> m_abbreviationStarts;
    QByteArray m_labels;
    std::vector<qsizetype> m_labelStarts;
    QByteArray m_contents;
    std::vector<qsizetype> m_contentStarts;

    mutable QString m_collationLocale;
    mutable std::vector<QByteArray> m_collationKeys;
    mutable std::vector<bool> m_hasCollationKey;
    mutable std::vector<quint32> m_collationRanks;
};
