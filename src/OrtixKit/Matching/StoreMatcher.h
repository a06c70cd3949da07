#pragma once

#include "Model/AppSettings.h"
#include "Model/Snippet.h"
#include "Model/SnippetGroup.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// An immutable snapshot of the trigger index: the engine asks it, after every typed character,
// whether the end of the typing buffer is a trigger. The Store publishes it as Store::Matcher and
// replaces it as a whole on every rebuild, so a copy taken by a reader is never disturbed.
//
// Table keys are canonical (Text::canonical), the insensitive ones lower-cased first, so texts
// that differ only in Unicode normalisation find the same entry; exactKey() and insensitiveKey()
// make them, and a matcher built by hand must use them too.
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
    StoreMatcher(int maxLength, QHash<QString, Snippet> exact, QHash<QString, Snippet> insensitive,
                 bool immediate);

    // Indexes the enabled snippets of the enabled groups under their triggers. Of several
    // snippets with one key the last in library order wins, as the library manager warns.
    static StoreMatcher build(const QList<SnippetGroup> &groups, const AppSettings &settings);

    // Follows the edit of an indexed snippet that keeps its trigger and case rule: `after` takes
    // the place of `before` under `trigger` when `before` is what the trigger finds; when a snippet
    // of another id holds it, that one comes later in the library and keeps it. False, changing
    // nothing, when neither holds (the index is not of this library).
    bool replace(const QString &trigger, const Snippet &before, const Snippet &after);
    // Indexes `snippet` under `trigger`, which no snippet holds yet; false, changing nothing, when
    // one does.
    bool insertNew(const QString &trigger, const Snippet &snippet);

    static QString exactKey(const QString &trigger);
    static QString insensitiveKey(const QString &trigger);

    int maxLength() const { return m_maxLength; }
    const QHash<QString, Snippet> &exact() const { return m_exact; }
    const QHash<QString, Snippet> &insensitive() const { return m_insensitive; }
    bool immediate() const { return m_immediate; }

    // The longest trigger at the end of `buffer`, typed on its own (immediate) or followed by one
    // non-word character (terminated).
    std::optional<Match> match(const QString &buffer) const;

    // The snippet indexed under `text`: an exact-case entry first, else one of any case.
    std::optional<Snippet> find(const QString &text) const;

    // Letters (Alphabetic), numbers (any numeric type) and the underscore, judged by the first
    // code point of a character.
    static bool isWordCharacter(char32_t firstCodePoint);

private:
    const Snippet *lookup(QStringView text) const;

    int m_maxLength = 0;
    QHash<QString, Snippet> m_exact;
    QHash<QString, Snippet> m_insensitive;
    bool m_immediate = true;
};
