#pragma once

#include "Matching/TextBlock.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

// The folded copies of one kind of text (labels, contents) of the few entries whose folding does
// more than lower ASCII letters (a capital with an accent, a decomposed accent, a ligature), one
// after another in one block. The other entries keep no copy: their own texts are searched (see
// AsciiFold). Entries are numbered as in the search index, over all groups in library order.
class FoldedTexts {
public:
    // Keeps `text`'s folded form for entry `entry` if it needs a copy; entries come in order.
    void append(qsizetype entry, const QString &text);
    // Lets go of the room the block grew beyond its texts while it was built.
    void squeeze() { m_texts.squeeze(); }

    // The folded copy of entry `entry`, or nothing when its own text is read instead. The view
    // shares the block: it must not outlive it or its next edit.
    std::optional<QStringView> copyOf(qsizetype entry) const;
    // The entries that have a copy, in order.
    const std::vector<qsizetype> &entries() const { return m_entries; }

    // Entry `entry`'s text became `text`.
    void replace(qsizetype entry, const QString &text);
    // A new entry `entry` of text `text` comes before the one that had that number.
    void insert(qsizetype entry, const QString &text);
    void remove(qsizetype entry);

    // For each copy holding `needle` as plain code units calls `visit(entry, copy, at)` with the
    // first place `at` in the copy where it does.
    template <typename Visit>
    void forEachHolding(QStringView needle, Visit visit) const
    {
        TextBlock::forEachHolding(m_texts, m_starts, needle, [&](qsizetype copy, qsizetype at) {
            visit(m_entries[size_t(copy)], copyAt(copy), at);
        });
    }

private:
    // The folded form of `text` when it is more than `text` with its ASCII capitals lowered.
    static std::optional<QString> copyNeeded(const QString &text);
    QStringView copyAt(qsizetype copy) const
    {
        return QStringView(m_texts).sliced(m_starts[size_t(copy)], m_starts[size_t(copy) + 1] - m_starts[size_t(copy)]);
    }
    // The first copy of an entry not before `entry`.
    qsizetype firstCopyFrom(qsizetype entry) const;

    QString m_texts;
    TextBlock::Starts m_starts{0};
    std::vector<qsizetype> m_entries;
};
