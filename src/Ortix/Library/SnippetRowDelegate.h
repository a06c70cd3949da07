#pragma once

#include "Matching/SearchHit.h"

#include <QStyledItemDelegate>

class LocalizationManager;

// Draws one row of the snippet list: the trigger (the group's prefix, then the abbreviation in
// bold) with the conflict and turned-off markers, and under it the label or a one-line preview of
// the content, with the group's name as a badge while searching. A just-added row is tinted in the
// accent colour with a bar at its leading edge. Everything is read from the model when it paints.
class SnippetRowDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit SnippetRowDelegate(const LocalizationManager &loc, QObject *parent = nullptr);

    // The second line: the label when it has any character, else the content's preview on one
    // line, else the "empty" text.
    static QString subtitle(const Snippet &snippet, const LocalizationManager &loc);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    struct Geometry {
        QRect title;
        QRect conflict;
        QRect disabled;
        QRect subtitle;
        QRect badge;
    };
    Geometry layout(const QStyleOptionViewItem &option, const QModelIndex &index) const;

    const LocalizationManager &m_loc;
};
