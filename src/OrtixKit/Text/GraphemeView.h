#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <memory>

// A text read as a sequence of grapheme clusters, for grammars whose markers must match whole
// characters: "%" followed by a combining accent is one character and must not be taken for "%".
// The cluster boundaries are found once; sub-views share them, so slicing costs nothing. The view
// does not own the text: the string it reads must outlive it.
class GraphemeView {
public:
    explicit GraphemeView(QStringView text);

    // Number of clusters.
    qsizetype size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }

    // True when cluster `i` exists and is exactly the one code unit `c`.
    bool isChar(qsizetype i, char16_t c) const;

    // True when the clusters from `i` on are exactly the characters of `marker`, one cluster each.
    bool matchesAt(qsizetype i, QLatin1StringView marker) const;
    bool startsWith(QLatin1StringView marker) const { return matchesAt(0, marker); }

    // Index of the first cluster from `from` on that starts `marker`, or -1.
    qsizetype indexOf(QLatin1StringView marker, qsizetype from = 0) const;

    // Clusters [from, to) as a view sharing the boundaries.
    GraphemeView mid(qsizetype from, qsizetype to) const;
    GraphemeView mid(qsizetype from) const { return mid(from, m_count); }

    // The code units of all clusters, and of those from `i` on.
    QStringView view() const;
    QStringView viewFrom(qsizetype i) const;
    QString toString() const { return view().toString(); }

private:
    GraphemeView(QStringView text, std::shared_ptr<const QList<qsizetype>> starts, qsizetype first,
                 qsizetype count);
    qsizetype start(qsizetype i) const { return (*m_starts)[m_first + i]; }

    QStringView m_text;
    // Code-unit offset of every cluster start of the whole text, plus its end.
    std::shared_ptr<const QList<qsizetype>> m_starts;
    qsizetype m_first = 0;
    qsizetype m_count = 0;
};
