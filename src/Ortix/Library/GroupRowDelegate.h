#pragma once

#include <QStyledItemDelegate>

class AppearanceSettings;
class LocalizationManager;

// Draws one row of the groups sidebar: the palette's tile (brick only), the name, the prefix
// badge, the turned-off symbol, the number of snippets and the more-actions button, which shows
// only while the row is hovered or selected. A click on that button asks for the group's menu.
class GroupRowDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int tileSize = 12;
    static constexpr int rowHeight = 30;

    GroupRowDelegate(const LocalizationManager &loc, const AppearanceSettings &appearance, QObject *parent = nullptr);

    // Where the more-actions button of a row lies.
    static QRect moreButtonRect(const QRect &row);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

Q_SIGNALS:
    void moreRequested(const QModelIndex &index, const QPoint &globalPosition);

private:
    struct Geometry {
        QRect tile;
        QRect name;
        QRect badge;
        QRect paused;
        QRect count;
        QRect more;
    };
    Geometry layout(const QStyleOptionViewItem &option, const QModelIndex &index) const;

    const LocalizationManager &m_loc;
    const AppearanceSettings &m_appearance;
};
