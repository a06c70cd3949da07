#include "Library/SnippetRowDelegate.h"

#include "Library/SnippetListModel.h"
#include "Localization/LocalizationManager.h"
#include "Placeholders/MacroPreview.h"
#include "Panels/SemanticStyle.h"
#include "UI/PaletteEnvironment.h"
#include "UI/SystemSymbol.h"
#include "UI/Typography.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimeZone>
#include <QToolTip>

namespace {

constexpr int horizontalMargin = 8;
constexpr int verticalPadding = 2;
constexpr int lineSpacing = 2;
constexpr int markerSpacing = 5;
constexpr int badgeSpacing = 4;
constexpr int justAddedBar = 3;
constexpr int textSlack = 2;
const QColor markerOrange(0xff, 0x95, 0x00);

QFont titleFont(bool bold)
{
    return SemanticStyle::monospaced(TextStyle::body, bold ? QFont::Bold : QFont::Normal);
}

} // namespace

SnippetRowDelegate::SnippetRowDelegate(const LocalizationManager &loc, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_loc(loc)
{
}

QString SnippetRowDelegate::subtitle(const Snippet &snippet, const LocalizationManager &loc)
{
    if (!snippet.label.isEmpty())
        return snippet.label;
    const QString preview = MacroPreview::oneLine(snippet.content, QDateTime::currentDateTime(),
                                                  QTimeZone::systemTimeZone(), QLocale::system());
    return preview.isEmpty() ? loc.localized(QStringLiteral("snippets.row.empty")) : preview;
}

QSize SnippetRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    const QFontMetrics title(titleFont(true));
    const QFontMetrics second(Typography::sized(TextStyle::subheadline));
    return QSize(option.rect.width(), verticalPadding * 2 + title.height() + lineSpacing + second.height() + 6);
}

SnippetRowDelegate::Geometry SnippetRowDelegate::layout(const QStyleOptionViewItem &option,
                                                        const QModelIndex &index) const
{
    const SearchHit hit = index.data(SnippetListModel::HitRole).value<SearchHit>();
    const QString prefix = index.data(SnippetListModel::PrefixRole).toString();
    const QFontMetrics regular(titleFont(false));
    const QFontMetrics bold(titleFont(true));
    const QFontMetrics second(Typography::sized(TextStyle::subheadline));
    const QRect area = option.rect.adjusted(horizontalMargin, verticalPadding + 3, -horizontalMargin, -verticalPadding - 3);

    Geometry g;
    const int titleWidth = hit.snippet.abbreviation.isEmpty()
        ? regular.horizontalAdvance(m_loc.localized(QStringLiteral("snippets.row.noAbbreviation")))
        : regular.horizontalAdvance(prefix) + bold.horizontalAdvance(hit.snippet.abbreviation);
    // Widths are measured in whole pixels, rounded; the slack keeps a text that fits from being
    // elided by the fraction that rounding took off.
    g.title = QRect(area.left(), area.top(), qMin(titleWidth + textSlack, area.width()), bold.height());
    const int marker = second.height();
    int x = g.title.right() + 1 + markerSpacing;
    if (index.data(SnippetListModel::ConflictingRole).toBool()) {
        g.conflict = QRect(x, g.title.center().y() - marker / 2, marker, marker);
        x += marker + markerSpacing;
    }
    if (!hit.snippet.enabled)
        g.disabled = QRect(x, g.title.center().y() - marker / 2, marker, marker);

    const int secondTop = g.title.bottom() + 1 + lineSpacing;
    int badgeWidth = 0;
    if (index.data(SnippetListModel::ShowGroupRole).toBool())
        badgeWidth = second.horizontalAdvance(hit.groupName) + 8 + textSlack;
    const int subtitleWidth = qMax(0, area.width() - (badgeWidth ? badgeWidth + badgeSpacing : 0));
    const int shownSubtitle = qMin(subtitleWidth, second.horizontalAdvance(subtitle(hit.snippet, m_loc)) + textSlack);
    g.subtitle = QRect(area.left(), secondTop, shownSubtitle, second.height());
    if (badgeWidth)
        g.badge = QRect(g.subtitle.right() + 1 + badgeSpacing, secondTop - 1, badgeWidth, second.height() + 2);
    return g;
}

void SnippetRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.text.clear();
    const QWidget *widget = option.widget;
    // The selection in the window's accent, as its buttons and switches are.
    opt.palette = PaletteEnvironment::withAccent(opt.palette, widget);
    QStyle *style = widget ? widget->style() : QApplication::style();
    const QColor accent = SemanticStyle::accent(widget);
    const bool justAdded = index.data(SnippetListModel::JustAddedRole).toBool();

    painter->save();
    if (justAdded) {
        QColor tint = accent;
        tint.setAlphaF(0.22);
        painter->fillRect(option.rect, tint);
    }
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
    if (justAdded)
        painter->fillRect(QRect(option.rect.left(), option.rect.top(), justAddedBar, option.rect.height()), accent);

    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    const QColor primary = selected ? opt.palette.color(group, QPalette::HighlightedText) : SemanticStyle::primaryLabel(widget);
    const QColor secondary = selected ? primary : SemanticStyle::secondaryLabel(widget);
    const QColor tertiary = selected ? primary : SemanticStyle::tertiaryLabel(widget);

    const SearchHit hit = index.data(SnippetListModel::HitRole).value<SearchHit>();
    const Geometry g = layout(option, index);
    const QFont regular = titleFont(false);
    const QFont bold = titleFont(true);
    if (hit.snippet.abbreviation.isEmpty()) {
        painter->setFont(regular);
        painter->setPen(tertiary);
        painter->drawText(g.title, Qt::AlignLeft | Qt::AlignVCenter,
                          m_loc.localized(QStringLiteral("snippets.row.noAbbreviation")));
    } else {
        const QString prefix = index.data(SnippetListModel::PrefixRole).toString();
        painter->setFont(regular);
        painter->setPen(secondary);
        painter->drawText(g.title, Qt::AlignLeft | Qt::AlignVCenter, prefix);
        const int prefixWidth = QFontMetrics(regular).horizontalAdvance(prefix);
        painter->setFont(bold);
        painter->setPen(primary);
        const QRect rest = g.title.adjusted(prefixWidth, 0, 0, 0);
        painter->drawText(rest, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(bold).elidedText(hit.snippet.abbreviation, Qt::ElideRight, rest.width()));
    }
    const qreal ratio = painter->device()->devicePixelRatioF();
    if (!g.conflict.isNull())
        painter->drawPixmap(g.conflict.topLeft(), SystemSymbol::pixmap(QStringLiteral("exclamationmark.triangle.fill"),
                                                                       g.conflict.size(), markerOrange, ratio));
    if (!g.disabled.isNull())
        painter->drawPixmap(g.disabled.topLeft(),
                            SystemSymbol::pixmap(QStringLiteral("pause.circle"), g.disabled.size(), markerOrange, ratio));

    const QFont second = Typography::sized(TextStyle::subheadline);
    painter->setFont(second);
    painter->setPen(secondary);
    const QString text = subtitle(hit.snippet, m_loc);
    painter->drawText(g.subtitle, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(second).elidedText(text, Qt::ElideRight, g.subtitle.width()));
    if (!g.badge.isNull()) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(g.badge), 3, 3);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(shape, SemanticStyle::quaternaryFill(widget));
        painter->drawText(g.badge.adjusted(4, 1, -4, -1), Qt::AlignCenter, hit.groupName);
    }
    painter->restore();
}

bool SnippetRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    if (event->type() == QEvent::ToolTip && index.isValid()) {
        const Geometry g = layout(option, index);
        QString help;
        if (g.conflict.contains(event->pos()))
            help = m_loc.localized(QStringLiteral("snippets.row.conflict.help"));
        else if (g.disabled.contains(event->pos()))
            help = m_loc.localized(QStringLiteral("snippets.row.disabled.help"));
        if (!help.isEmpty()) {
            QToolTip::showText(event->globalPos(), help, view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
