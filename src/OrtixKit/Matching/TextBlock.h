#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// Texts kept one after another in one string, entry `i` running from starts[i] to starts[i + 1]:
// a query looks for its units in one pass over contiguous memory, and only the entries holding
// them are looked at closely.
namespace TextBlock {

// Where each entry starts. 32 bits a start: an index keeps one per snippet for good, and a block
// of more than four billion units (8 GB of text) is beyond any library this program holds.
using Starts = std::vector<quint32>;

// The first position at or after `from` where `needle` starts in `text`, or -1.
qsizetype find(QStringView text, QStringView needle, qsizetype from);

// For each entry that holds `needle` as plain code units, in order, calls `visit(i, at)` with the
// first place `at` in the entry's text where it does.
template <typename Visit>
void forEachHolding(QStringView all, const Starts &starts, QStringView needle, Visit visit)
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

// Puts `text` in place of entry `i`'s text in `all`, or before it as a new entry `i`.
void splice(QString &all, Starts &starts, qsizetype i, QStringView text, bool inserted);
// Takes entry `i` out.
void unsplice(QString &all, Starts &starts, qsizetype i);

} // namespace TextBlock
