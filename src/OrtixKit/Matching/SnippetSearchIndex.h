#pragma once

#include "Matching/FoldedTexts.h"
#include "Matching/TextBlock.h"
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
// Abbreviations are kept one after another in one text, so that a query looks for its characters
// in one pass over contiguous memory and only the snippets holding them are looked at closely.
// Labels and contents are most of a library's text, and most of them fold to themselves with their
// ASCII capitals lowered: those are searched where the library keeps them (the index shares the
// library's lists of snippets), and only the others keep a folded copy. Collation keys of
// abbreviations, which break ties in the ranking, are made the first time they are needed and kept
// for the locale they were made in.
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
    void appendGroup();

    // The folded label and content of entry `i`.
    QString label(qsizetype i) const { return folded(m_labels, &Snippet::label, i); }
    QString content(qsizetype i) const { return folded(m_contents, &Snippet::content, i); }

    // For each entry whose folded abbreviation holds `needle` as plain code units, in order, calls
    // `visit(i, at)` with the first place `at` in the entry's text where it does; a superset of the
    // entries whose text contains it at character boundaries.
    template <typename Visit>
    void forEachAbbreviationHolding(QStringView needle, Visit visit) const
    {
        TextBlock::forEachHolding(m_abbreviations, m_abbreviationStarts, needle, visit);
    }
    // The same for the folded labels and contents, in no particular order, calling
    // `visit(i, text, at)` where `text` is the folded text or the entry's own, which differs from
    // it only in the case of ASCII letters: the two have their characters in the same places.
    template <typename Visit>
    void forEachLabelHolding(QStringView needle, Visit visit) const
    {
        forEachHolding(m_labels, &Snippet::label, needle, visit);
    }
    template <typename Visit>
    void forEachContentHolding(QStringView needle, Visit visit) const
    {
        forEachHolding(m_contents, &Snippet::content, needle, visit);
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
    template <typename Visit>
    void forEachHolding(const FoldedTexts &copies, QString Snippet::*text, QStringView needle, Visit visit) const
    {
        if (needle.isEmpty())
            return;
        copies.forEachHolding(needle, visit);
        forEachOwnTextHolding(
            text, copies.entries(), needle,
            [](void *context, qsizetype i, QStringView own, qsizetype at) { (*static_cast<Visit *>(context))(i, own, at); },
            &visit);
    }
    // The same over the texts without a copy (`copied` lists the others), read where the library
    // keeps them.
    using OwnTextVisit = void (*)(void *context, qsizetype i, QStringView text, qsizetype at);
    void forEachOwnTextHolding(QString Snippet::*text, const std::vector<qsizetype> &copied, QStringView needle,
                               OwnTextVisit visit, void *context) const;

    QString folded(const FoldedTexts &copies, QString Snippet::*text, qsizetype i) const;
    const Snippet &snippetAt(qsizetype i) const;
    // The group that holds entry `i`, or that receives it when it is inserted there.
    qsizetype groupOf(qsizetype i) const;
    static Entry entryOf(const Snippet &snippet, const QString &foldedAbbreviation);
    static QByteArray sortKey(const icu::Collator &collator, const QString &text);
    void dropCollationKeyOf(qsizetype i);

    std::vector<Entry> m_entries;
    // The library's lists of snippets, shared with it and edited along with it.
    std::vector<QList<Snippet>> m_snippets;
    // The number of the first entry of each group, and of the entry after the last one.
    std::vector<qsizetype> m_groupStarts{0};
    QString m_abbreviations;
    TextBlock::Starts m_abbreviationStarts;
    FoldedTexts m_labels;
    FoldedTexts m_contents;

    mutable QString m_collationLocale;
    mutable std::vector<QByteArray> m_collationKeys;
    mutable std::vector<bool> m_hasCollationKey;
    mutable std::vector<quint32> m_collationRanks;
};
