#pragma once

#include "Snippet.h"

#include <QHash>
#include <QString>

#include <optional>

// An immutable snapshot of the trigger index: the engine asks it, after every typed character,
// whether the end of the typing buffer is a trigger. The Store publishes it as Store::Matcher.
class StoreMatcher {
public:
    // A trigger found at the end of the typed buffer.
    struct Match {
        Snippet snippet;
        int backspaces = 0;     // characters to erase: the trigger, plus 1 for a terminator
        QString terminator;     // the one non-word character typed after the trigger, or ""
        QString typed;          // the trigger as typed (the user's case)
    };

    StoreMatcher() = default;
    StoreMatcher(int maxLength, QHash<QString, Snippet> exact, QHash<QString, Snippet> insensitive,
                 bool immediate);

    int maxLength() const { return m_maxLength; }
    const QHash<QString, Snippet> &exact() const { return m_exact; }
    const QHash<QString, Snippet> &insensitive() const { return m_insensitive; }
    bool immediate() const { return m_immediate; }

    std::optional<Match> match(const QString &buffer) const;

private:
    int m_maxLength = 0;
    QHash<QString, Snippet> m_exact;
    QHash<QString, Snippet> m_insensitive;
    bool m_immediate = true;
};
