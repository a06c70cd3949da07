#include "Library/GroupRowDelegate.h"

#include "Library/GroupListModel.h"
#include "Localization/InterfaceLocale.h"
#include "Localization/LocalizationManager.h"
#include "Panels/SemanticStyle.h"
#include "UI/AppearanceSettings.h"
#include "UI/PaletteEnvironment.h"
#include "UI/Palette.h"
#include "UI/SystemSymbol.h"
#include "UI/Typography.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace {

constexpr int margin = 8;
constexpr int spacing = 6;
constexpr int moreSize = 18;
const QColor pausedOrange(0xff, 0x95, 0x00);

QString badgeText(const QString &prefix)
{
    return prefix.isEmpty() ? QStringLiteral("\u00b7") : prefix;
}

QFont badgeFont(bool own)
{
    return SemanticStyle::monospaced(TextStyle::subheadline, own ? QFont::DemiBold : QFont::Normal);
}

} // namespace

GroupRowDelegate::GroupRowDelegate(const LocalizationManager &loc, const AppearanceSettings &appearance, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_loc(loc)
    , m_appearance(appearance)
{
}

QRect GroupRowDelegate::moreButtonRect(const QRect &row)
{
    return QRect(row.right() - margin - moreSize + 1, row.center().y() - moreSize / 2, moreSize, moreSize);
}

QSize GroupRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // No width of its own: a list of one column stretches its rows over the view, which is then
    // never wider than its viewport. A width taken from the view would be the one it had before its
    // scroll bar appeared, a few pixels too wide to fit beside the bar.
    return QSize(0, rowHeight);
}

GroupRowDelegate::Geometry GroupRowDelegate::layout(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const SnippetGroup group = index.data(GroupListModel::GroupRole).value<SnippetGroup>();
    const Palette palette = Palette::named(m_appearance.palette());
    const QRect row = option.rect;
    const int middle = row.center().y();
    Geometry g;
    g.more = moreButtonRect(row);
    const QFontMetrics second(Typography::sized(TextStyle::subheadline));
    const QString count = InterfaceLocale::number(m_loc, group.snippets.size());
    const int countWidth = second.horizontalAdvance(count);
    g.count = QRect(g.more.left() - spacing - countWidth, middle - second.height() / 2, countWidth, second.height());
    int right = g.count.left() - spacing;
    if (!group.enabled) {
        const int size = second.height();
        g.paused = QRect(right - size, middle - size / 2, size, size);
        right = g.paused.left() - spacing;
    }
    int x = row.left() + margin;
    if (!palette.tiles.isEmpty()) {
        g.tile = QRect(x, middle - tileSize / 2, tileSize, tileSize);
        x += tileSize + spacing;
    }
    const QFontMetrics badgeMetrics(badgeFont(group.prefix.has_value()));
    const int badgeWidth = badgeMetrics.horizontalAdvance(badgeText(index.data(GroupListModel::PrefixRole).toString())) + 10;
    const QFontMetrics body(option.font);
    const int nameRoom = qMax(0, right - x - spacing - badgeWidth);
    // Rounded widths: the slack keeps a name that fits from being elided.
    const int nameWidth = qMin(nameRoom, body.horizontalAdvance(group.name) + 2);
    g.name = QRect(x, middle - body.height() / 2, nameWidth, body.height());
    g.badge = QRect(g.name.right() + 1 + spacing, middle - second.height() / 2 - 1, badgeWidth, second.height() + 2);
    return g;
}

void GroupRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.text.clear();
    const QWidget *widget = option.widget;
    // The selection in the window's accent, as its buttons and switches are.
    opt.palette = PaletteEnvironment::withAccent(opt.palette, widget);
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);

    const SnippetGroup group = index.data(GroupListModel::GroupRole).value<SnippetGroup>();
    const Palette palette = Palette::named(m_appearance.palette());
    const Geometry g = layout(option, index);
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup colourGroup = option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    const QColor primary = selected ? opt.palette.color(colourGroup, QPalette::HighlightedText)
                                    : SemanticStyle::primaryLabel(widget);
    const QColor secondary = selected ? primary : SemanticStyle::secondaryLabel(widget);
    const qreal ratio = painter->device()->devicePixelRatioF();

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (!g.tile.isNull()) {
        const qsizetype position = qMax(0, index.row());
        QPainterPath tile;
        tile.addRoundedRect(QRectF(g.tile), palette.smallRadius, palette.smallRadius);
        painter->fillPath(tile, palette.tiles.at(position % palette.tiles.size()).fill.resolved());
    }
    painter->setFont(option.font);
    painter->setPen(group.enabled ? primary : secondary);
    painter->drawText(g.name, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(option.font).elidedText(group.name, Qt::ElideRight, g.name.width()));

    const bool own = group.prefix.has_value();
    painter->setFont(badgeFont(own));
    painter->setPen(own ? primary : secondary);
    painter->drawText(g.badge, Qt::AlignCenter, badgeText(index.data(GroupListModel::PrefixRole).toString()));
    if (own) {
        painter->setPen(QPen(palette.line.resolved(), 1));
        const QRectF capsule = QRectF(g.badge).adjusted(0.5, 0.5, -0.5, -0.5);
        painter->drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    }
    if (!g.paused.isNull())
        painter->drawPixmap(g.paused.topLeft(),
                            SystemSymbol::pixmap(QStringLiteral("pause.circle"), g.paused.size(), pausedOrange, ratio));
    painter->setFont(Typography::sized(TextStyle::subheadline));
    painter->setPen(secondary);
    painter->drawText(g.count, Qt::AlignRight | Qt::AlignVCenter, InterfaceLocale::number(m_loc, group.snippets.size()));
    if ((option.state & QStyle::State_MouseOver) || selected)
        painter->drawPixmap(g.more.topLeft(),
                            SystemSymbol::pixmap(QStringLiteral("ellipsis.circle"), g.more.size(), secondary, ratio));
    painter->restore();
}

bool GroupRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && moreButtonRect(option.rect).contains(mouse->position().toPoint())) {
            Q_EMIT moreRequested(index, mouse->globalPosition().toPoint());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool GroupRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                 const QModelIndex &index)
{
    if (event->type() == QEvent::ToolTip && index.isValid()) {
        const SnippetGroup group = index.data(GroupListModel::GroupRole).value<SnippetGroup>();
        const Geometry g = layout(option, index);
        const QString inForce = index.data(GroupListModel::PrefixRole).toString();
        const auto *model = qobject_cast<const GroupListModel *>(index.model());
        QString help;
        if (g.badge.contains(event->pos())) {
            help = group.prefix ? m_loc.localized(QStringLiteral("snippets.group.prefix.own.help"),
                                                  {inForce, model ? model->libraryPrefix() : QString()})
                                : m_loc.localized(QStringLiteral("snippets.group.prefix.inherited.help"), {inForce});
        } else if (g.paused.contains(event->pos())) {
            help = m_loc.localized(QStringLiteral("snippets.group.disabled.help"));
        } else if (g.more.contains(event->pos())) {
            help = m_loc.localized(QStringLiteral("snippets.group.more.help"));
        }
        if (!help.isEmpty()) {
            QToolTip::showText(event->globalPos(), help, view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
