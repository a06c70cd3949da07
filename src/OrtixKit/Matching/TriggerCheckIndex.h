#pragma once

#include "Model/AppSettings.h"
#include "Matching/SearchHit.h"
#include "Model/SnippetGroup.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>
#include <QUuid>

#include <compare>
#include <optional>
#include <vector>

// Warnings about triggers for the library manager and quick add. The library's triggers are
// arranged so that choosing a snippet in a large library asks a table instead of composing and
// comparing every trigger: the exact triggers by their composed form, and the case-blind ones in
// sorted order for the overlaps and the conflicts. Made from one value of the library, which it
// shares, and followed through edits of single snippets (the Store keeps one); its answers are
// those of a scan of the groups it was made from.
class TriggerCheckIndex {
public:
    TriggerCheckIndex(const QList<SnippetGroup> &groups, const AppSettings &settings);

    // Whether this index answers for these groups and settings: the same value of the library
    // (shared data, not an equal copy) under the same library prefix.
    bool describes(const QList<SnippetGroup> &groups, const AppSettings &settings) const;

    // Every hit below has score 0, and the hits keep library order.

    // Snippets that share a trigger as the trigger index keys it (lower-cased unless typed in
    // exact case): typed in that form, only one of them can expand.
    QSet<QUuid> conflictingSnippetIDs() const;
    // Snippets, enabled or not, whose trigger is exactly (case included) the trigger `abbreviation`
    // would have in the group `groupID`; the snippet being edited is left out.
    QList<SearchHit> snippetsClaiming(const QString &abbreviation, const std::optional<QUuid> &groupID,
                                      const QUuid &excluding) const;
    // Enabled triggers that start that trigger or that it starts, ignoring case: with immediate
    // expansion the shorter one fires before the longer can be typed.
    QList<SearchHit> snippetsOverlapping(const QString &abbreviation, const std::optional<QUuid> &groupID,
                                         const QUuid &excluding) const;

    // The library became `groups` by an edit that moved no snippet and changed no trigger, group
    // or prefix (a content edit, an empty group appended).
    void follow(const QList<SnippetGroup> &groups);
    // The library became `groups` by replacing snippet `position` of group `group`, which was
    // `before`; every other snippet kept its place.
    void replaceSnippet(const QList<SnippetGroup> &groups, qsizetype group, qsizetype position,
                        const Snippet &before);
    // The library became `groups` by inserting snippet `position` into group `group`, or by
    // removing `removed` from there; the snippets after it in that group moved by one.
    void insertSnippet(const QList<SnippetGroup> &groups, qsizetype group, qsizetype position);
    void removeSnippet(const QList<SnippetGroup> &groups, qsizetype group, qsizetype position,
                       const Snippet &removed);

private:
    // Kept in 32 bits, as the tables hold two entries per snippet: no library reaches two billion
    // snippets.
    struct Place {
        qint32 group = 0;
        qint32 snippet = 0;
        Place() = default;
        Place(qsizetype inGroup, qsizetype position)
            : group(qint32(inGroup))
            , snippet(qint32(position))
        {
        }
        auto operator<=>(const Place &) const = default;
    };
    // A snippet's trigger as it is compared: composed (exact case) and lowered and composed.
    struct Keys {
        QString exact;
        QString blind;
    };
    // The key itself is a range of m_keyStore: an offset and a length take a third of the room of
    // a string, and the tables hold two entries per snippet. The entries stay at 16 bytes, their
    // keys read from the store: a copy of each key's first units beside it would double the
    // tables, which an idle program holds for good, to speed up only the sort that makes them.
    struct Entry {
        qint32 keyAt = 0;
        quint32 keySize : 31 = 0;
        // In the lowered table: the snippet's exact key is this key too, and the exact table has
        // no entry of its own for it (see m_exact).
        quint32 exactToo : 1 = 0;
        Place place;
    };
    // Entries ordered by key in code units, then by place: the entries of one key are one run, in
    // library order, and the keys that start with a text follow that text.
    using Table = std::vector<Entry>;
    using Places = std::vector<Place>;

    static Keys keysOf(const QString &trigger);
    // The keys of `snippet`'s trigger in a group of prefix `prefix`.
    static Keys keysOf(const QString &prefix, const Snippet &snippet);
    // Calls visit(table, key, exactToo) for each table the trigger of `snippet` belongs in, with
    // the key it is filed under there: a live trigger by its lowered form, and by its exact form
    // unless that is the lowered one (`exactToo`); one that is not live by its exact form only.
    // `prefix` is the prefix of group `group`.
    template <typename Visit>
    void fileUnder(const QString &prefix, qsizetype group, const Snippet &snippet, Visit &&visit);
    QString groupPrefix(qsizetype group) const;
    // Whether the trigger index sees the snippet of that group: the overlaps and conflicts count
    // only those.
    bool isLive(qsizetype group, const Snippet &snippet) const;

    QStringView keyOf(const Entry &entry) const
    {
        return QStringView(m_keyStore.data() + entry.keyAt, entry.keySize);
    }
    // An entry for `key`, whose text goes to the end of the key store unless it is the text stored
    // last (a lowered key that is its exact key).
    Entry entry(QStringView key, const Place &place, bool exactToo);
    void sortTable(Table &table) const;
    // The first entry whose key is not before `key`.
    Table::const_iterator runOf(const Table &table, QStringView key) const;
    void insertEntry(Table &table, Entry entry);
    void eraseEntry(Table &table, QStringView key, const Place &place);
    // Copies the keys still in use into a store of their own once the keys of erased entries
    // take more room than they do.
    void compactKeys();

    // Moves the places of group `group` from `position` on by `shift`; the order of every table
    // stays as it is.
    void shiftPlaces(qsizetype group, qsizetype position, qsizetype shift);
    void add(qsizetype group, qsizetype position, const Snippet &snippet);
    void remove(qsizetype group, qsizetype position, const Snippet &snippet);
    QList<SearchHit> hitsAt(Places places) const;

    QList<SnippetGroup> m_groups;
    AppSettings m_settings;
    // The composed trigger of every snippet, enabled or not, but for the live ones whose trigger
    // has no capitals (most of them): their entry in m_blind stands for it, marked `exactToo`,
    // rather than a second entry of the same key and place.
    Table m_exact;
    // The lowered trigger of each live snippet. The key the trigger index files it by (lowered
    // unless it matches in exact case) is not kept: the conflicts, which ask for it, are found
    // within the runs of this table.
    Table m_blind;
    mutable std::optional<QSet<QUuid>> m_conflicting;
    // The texts of the keys of both tables, one after another; an exact key and its lowered form
    // share one text when they are equal. Edits add the keys of their entries at the end, and the
    // texts of erased entries stay until they are most of the store.
    std::vector<char16_t> m_keyStore;
    qsizetype m_erasedKeyUnits = 0;
};
