#pragma once

#include "Model/SnippetGroup.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QStringList>
#include <QTimeZone>
#include <QUuid>

#include <algorithm>

// The library the benchmarks measure on, made the same way for every one of them so that their
// figures at 1,000, 10,000 and 100,000 snippets describe one library: 100 snippets per group, a
// short abbreviation (a fifth with a sigil of its own, ";mee12"), a label of three words and a
// content of about 150 characters with a placeholder, written in English with a few accented,
// German and Russian words, as written libraries look. Every twentieth snippet is disabled and
// every third is case-sensitive. The same count always gives the same texts.
namespace BenchLibrary {

inline const QStringList &words()
{
    static const QStringList list{
        QStringLiteral("signature"), QStringLiteral("address"), QStringLiteral("meeting"),
        QStringLiteral("regards"),   QStringLiteral("invoice"), QStringLiteral("caf\u00e9"),
        QStringLiteral("r\u00e9sum\u00e9"), QStringLiteral("\u043f\u0440\u0438\u0432\u0435\u0442"),
        QStringLiteral("thanks"),    QStringLiteral("tomorrow"), QStringLiteral("office"),
        QStringLiteral("Stra\u00dfe"), QStringLiteral("phone"),  QStringLiteral("project"),
        QStringLiteral("deadline"),  QStringLiteral("weekend"),
    };
    return list;
}

inline QString phrase(QRandomGenerator &random, int count)
{
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts.append(words().at(random.bounded(int(words().size()))));
    return parts.join(QLatin1Char(' '));
}

inline QList<SnippetGroup> generate(int snippetCount)
{
    QRandomGenerator random(7);
    const QDateTime created(QDate(2026, 3, 14), QTime(8, 26, 53), QTimeZone::utc());
    QList<SnippetGroup> groups;
    for (int i = 0; i < snippetCount; ++i) {
        if (i % 100 == 0) {
            SnippetGroup group;
            group.id = QUuid::createUuid();
            group.name = QStringLiteral("Group %1").arg(i / 100);
            groups.append(group);
        }
        Snippet snippet;
        snippet.id = QUuid::createUuid();
        const QString word = words().at(random.bounded(int(words().size())));
        snippet.abbreviation = (i % 5 == 0 ? QStringLiteral(";") : QString()) + word.left(3) + QString::number(i);
        snippet.label = phrase(random, 3);
        snippet.content = phrase(random, 12) + QStringLiteral(" {clipboard} ") + phrase(random, 6);
        snippet.enabled = i % 20 != 0;
        snippet.caseSensitive = i % 3 == 0;
        snippet.createdAt = snippet.modifiedAt = created;
        groups.last().snippets.append(snippet);
    }
    return groups;
}

// `count` generated snippets; `big` of them (spread over the library) hold a megabyte of prose
// each (a pasted log, a licence, a book chapter) and were edited last, so the palette lists them
// first when nothing is typed yet.
inline QList<SnippetGroup> withBigSnippets(int count, int big)
{
    constexpr qsizetype megabyte = 1024 * 1024;
    QList<SnippetGroup> groups = generate(count);
    QString prose;
    prose.reserve(megabyte + 200);
    for (int word = 0; prose.size() < megabyte; ++word)
        prose += words().at(word % words().size()) + (word % 12 == 11 ? u'\n' : u' ');
    prose.truncate(megabyte);
    const QDateTime later = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < big; ++i) {
        SnippetGroup &group = groups[(i * groups.size()) / std::max(1, big)];
        Snippet &snippet = group.snippets[1];
        snippet.content = prose + QString::number(i);
        snippet.enabled = true;
        snippet.modifiedAt = later.addSecs(i);
    }
    return groups;
}

} // namespace BenchLibrary
