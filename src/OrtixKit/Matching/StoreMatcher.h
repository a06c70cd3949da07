#pragma once

#include "Model/AppSettings.h"
#include "Model/Snippet.h"
#include "Model/SnippetGroup.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <bitset>
#include <optional>

// An immutable snapshot of the trigger index: the engine asks it, after every typed character,
// whether the end of the typing buffer is a trigger. The Store publishes it as Store::Matcher and
// replaces it as a whole on every rebuild, so a copy taken by a reader is never disturbed.
//
// Table keys are canonical (Text::canonical), the insensitive ones lower-cased first, so texts
// that differ only in Unicode normalisation find the same entry; exactKey() and insensitiveKey()
// make them.
//
// The index keeps no copy of the snippets nor of their keys: it shares the library it was made
// from (the store's own list, implicitly shared) and holds, per trigger, the key's hash and the
// snippet's place in that library. A hit is confirmed by making the key of the snippet found, so
// two triggers of one hash never stand in for each other. Copying an index, as the engine does
// for every key, shares its tables too.
class StoreMatcher {
public:
    // A trigger found at the end of the typed buffer.
    struct Match {
        Snippet snippet;
        int backspaces = 0;     // characters to erase: the trigger, plus 1 for a terminator
        QString terminator;     // the one non-word character typed after the trigger, or ""
        QString typed;          // the trigger as typed (the user's case)
    };

    // Before the library is first indexed: nothing matches, and immediate expansion is assumed.
    StoreMatcher() = default;

    // Indexes the enabled snippets of the enabled groups under their triggers. Of several
    // snippets with one key the last in library order wins, as the library manager warns.
    static StoreMatcher build(const QList<SnippetGroup> &groups, const AppSettings &settings);

    // The index follows an edit of one snippet; `groups` is the library after the edit, which the
    // index then shares. Each returns false, changing nothing, when only a rebuild can follow.
    //
    // The edit of an indexed snippet that keeps its trigger and case rule: the snippet the
    // trigger finds takes the new value when `before` is what it finds; when a snippet of another
    // id holds it, that one comes later in the library and keeps it.
    bool replace(const QList<SnippetGroup> &groups, const QString &trigger, const Snippet &before);
    // A new snippet at `position` of group `group`, indexed under `prefix` and its abbreviation,
    // a trigger no snippet holds yet.
    bool insertNew(const QList<SnippetGroup> &groups, qsizetype group, qsizetype position, const QString &prefix);
    // An edit of a snippet that is not indexed before nor after it: `shift` is 1 when it was
    // inserted at `position` of group `group`, -1 when it was removed from there, else 0.
    void follow(const QList<SnippetGroup> &groups, qsizetype group, qsizetype position, int shift);

    static QString exactKey(const QString &trigger);
    static QString insensitiveKey(const QString &trigger);

    int maxLength() const { return m_maxLength; }
    // The tables as keys and the snippets they find, made on request (for checks, not for the
    // engine's path).
    QHash<QString, Snippet> exact() const { return contents(m_exact, false); }
    QHash<QString, Snippet> insensitive() const { return contents(m_insensitive, true); }
    bool immediate() const { return m_immediate; }

    // The longest trigger at the end of `buffer`, typed on its own (immediate) or followed by one
    // non-word character (terminated).
    std::optional<Match> match(const QString &buffer) const;

    // The snippet indexed under `text`: an exact-case entry first, else one of any case.
    std::optional<Snippet> find(const QString &text) const;

    // Letters (Alphabetic), numbers (any numeric type) and the underscore, judged by the first
    // code point of a character.
    static bool isWordCharacter(char32_t firstCodePoint);

    // The code-unit offsets at which the last `count` characters of `buffer` begin, then its
    // size, as Text::tailBoundaries gives them; a plain ASCII tail is split without break rules or
    // an allocation, as every key asks for it.
    using TailStarts = QVarLengthArray<qsizetype, 72>;
    static TailStarts tailStarts(const QString &buffer, qsizetype count);

private:
    // One trigger: its key's hash and its snippet's place. Slots without a snippet are empty.
    struct Slot {
        static constexpr quint32 none = 0xffffffffu;
        quint32 hash = 0;
        quint32 group = none;
        quint32 position = 0;
        bool isEmpty() const { return group == none; }
    };
    // Open addressing with linear probing. At most 70% full, so a miss (what almost every key
    // typed is) ends within a few slots, one or two cache lines; a table of a power of two slots
    // that had to stay half full would often be four times the entries.
    using Table = QList<Slot>;
    static bool fitsIn(qsizetype entries, qsizetype capacity) { return entries * 10 <= capacity * 7; }

    static quint32 hashOf(QStringView key);
    static Table emptyTable(qsizetype entries);
    const Snippet &snippetAt(const Slot &slot) const;
    QString keyOf(const Slot &slot, bool insensitive) const;
    // The slot of `key` in `table`, or of the empty slot where it would go.
    qsizetype slotOf(const Table &table, const QString &key, quint32 hash, bool insensitive) const;
    // Puts the snippet at (`group`, `position`) under `key`, in place of the one there.
    void put(Table &table, qsizetype &count, const QString &key, quint32 group, quint32 position, bool insensitive);
    const Snippet *lookup(QStringView text) const;
    QHash<QString, Snippet> contents(const Table &table, bool insensitive) const;
    void shiftPlaces(qsizetype group, qsizetype from, int shift);

    QList<SnippetGroup> m_groups;
    QList<QString> m_prefixes;   // each group's trigger prefix when it was indexed
    int m_maxLength = 0;
    Table m_exact;
    Table m_insensitive;
    qsizetype m_exactCount = 0;
    qsizetype m_insensitiveCount = 0;
    // The ASCII units some key of each table starts with (a few may have no key any more): a typed
    // candidate that starts with any other ASCII character needs no look-up. Most candidates the
    // keys make start with a space or a letter, while triggers mostly start with a sigil.
    std::bitset<0x80> m_exactFirstUnits;
    std::bitset<0x80> m_insensitiveFirstUnits;
    bool m_immediate = true;
};
