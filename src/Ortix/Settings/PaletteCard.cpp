#include "Settings/PaletteCard.h"

#include "Localization/LocalizationManager.h"
#include "Panels/SemanticStyle.h"
#include "UI/Palette.h"
#include "UI/SystemSymbol.h"
#include "UI/Typography.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>

namespace {

constexpr int inset = 8;
constexpr int spacing = 6;
constexpr int miniatureHeight = 70;
constexpr int sidebarWidth = 34;
constexpr qreal cardRadius = 10;

QFont nameFont()
{
    QFont font = Typography::sized(TextStyle::callout);
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont descriptionFont()
{
    return Typography::sized(TextStyle::subheadline);
}

// The description's lines at `width`, all of them: a longer language takes more lines rather
// than losing its end. A word wider than the card breaks where it must.
QStringList descriptionLines(const QString &text, const QFont &font, int width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, width));
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

} // namespace

PaletteCard::PaletteCard(PaletteID id, bool selected, const QString &prefix, const LocalizationManager &loc,
                         QWidget *parent)
    : QAbstractButton(parent)
    , m_id(id)
    , m_selected(selected)
    , m_prefix(prefix)
    , m_loc(loc)
{
    setObjectName(QStringLiteral("paletteCard:") + PaletteIDs::rawValue(id));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(name() + QStringLiteral(", ") + description());
    setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QString PaletteCard::name() const
{
    const QString key = QStringLiteral("palette.") + PaletteIDs::rawValue(m_id);
    return m_loc.localized(key);
}

QString PaletteCard::description() const
{
    const QString key = QStringLiteral("palette.") + PaletteIDs::rawValue(m_id) + QStringLiteral(".help");
    return m_loc.localized(key);
}

QSize PaletteCard::sizeHint() const
{
    return {130, heightForWidth(130)};
}

// The height the card's layout actually gives it comes from heightForWidth at its real width; the
// minimum only floors it at two lines of description. A minimum taken at a narrow width would hold
// the page taller than its column needs once a long language wraps there into more lines.
QSize PaletteCard::minimumSizeHint() const
{
    return {10 + 2 * inset, heightForLines(2)};
}

int PaletteCard::heightForWidth(int width) const
{
    // Never less than two lines, so cards whose descriptions are short line up with the others.
    return heightForLines(std::max<qsizetype>(2, descriptionLines(description(), descriptionFont(), width - 2 * inset).size()));
}

int PaletteCard::heightForLines(qsizetype lines) const
{
    const int nameHeight = QFontMetrics(nameFont()).height();
    const int descriptionHeight = int(lines) * QFontMetrics(descriptionFont()).height();
    return inset + miniatureHeight + spacing + nameHeight + spacing + descriptionHeight + inset;
}

QRect PaletteCard::miniatureRect() const
{
    return {inset, inset, width() - 2 * inset, miniatureHeight};
}

void PaletteCard::paintEvent(QPaintEvent *)
{
    const Palette q = Palette::named(m_id);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // The card itself in the desktop's colours.
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath cardShape;
    cardShape.addRoundedRect(card, cardRadius, cardRadius);
    painter.fillPath(cardShape, palette().color(QPalette::Base));
    QColor ring = m_selected ? palette().color(QPalette::Highlight) : SemanticStyle::secondaryLabel(this);
    if (!m_selected)
        ring.setAlphaF(0.3);
    painter.setPen(QPen(ring, 2));
    painter.drawPath(cardShape);

    // The miniature window in the card's own palette.
    const QRect mini = miniatureRect();
    QPainterPath miniShape;
    miniShape.addRoundedRect(QRectF(mini), q.smallRadius, q.smallRadius);
    painter.save();
    painter.setClipPath(miniShape);
    painter.fillRect(mini, q.window.resolved());
    const QRect sidebar(mini.left(), mini.top(), sidebarWidth, mini.height());
    painter.fillRect(sidebar, q.sidebar.resolved());
    const int tiles = int(q.tiles.size());
    const QColor bars[] = {
        tiles > 0 ? q.tiles.at(0).fill.resolved() : q.ink.resolved(),
        tiles > 0 ? q.tiles.at(1 % tiles).fill.resolved() : q.line.resolved(),
        tiles > 0 ? q.tiles.at(2 % tiles).fill.resolved() : q.line.resolved(),
    };
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(bars[i]);
        painter.drawRoundedRect(QRectF(sidebar.left() + 5, sidebar.top() + 5 + i * 10, sidebarWidth - 10, 6), 2, 2);
    }
    const QRect main = QRect(sidebar.right() + 1, mini.top(), mini.right() - sidebar.right(), mini.height()).adjusted(6, 6, -6, -6);
    QFont sample = SemanticStyle::monospaced(TextStyle::caption2, QFont::DemiBold);
    sample.setPixelSize(10);
    painter.setFont(sample);
    const QFontMetrics sampleMetrics(sample);
    painter.setPen(q.muted.resolved());
    painter.drawText(main.left(), main.top() + sampleMetrics.ascent(), m_prefix);
    painter.setPen(q.ink.resolved());
    painter.drawText(main.left() + sampleMetrics.horizontalAdvance(m_prefix), main.top() + sampleMetrics.ascent(),
                     QStringLiteral("ortix"));
    painter.setPen(Qt::NoPen);
    painter.setBrush(q.line.resolved());
    const int firstLine = main.top() + sampleMetrics.height() + 5;
    painter.drawRoundedRect(QRectF(main.left(), firstLine, main.width(), 4), 2, 2);
    painter.drawRoundedRect(QRectF(main.left(), firstLine + 9, std::min(40, main.width()), 4), 2, 2);
    painter.setBrush((q.switchColor ? *q.switchColor : q.ink).resolved());
    painter.drawRoundedRect(QRectF(main.right() - 22 + 1, main.bottom() - 12 + 1, 22, 12), 6, 6);
    painter.restore();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(q.line.resolved(), q.borderWidth));
    const qreal half = q.borderWidth / 2;
    painter.drawRoundedRect(QRectF(mini).adjusted(half, half, -half, -half), q.smallRadius, q.smallRadius);

    // The name and the description under it.
    const QFont titleFont = nameFont();
    painter.setFont(titleFont);
    painter.setPen(palette().color(QPalette::WindowText));
    const int textLeft = inset;
    const int textWidth = width() - 2 * inset;
    int y = mini.bottom() + 1 + spacing;
    const QFontMetrics titleMetrics(titleFont);
    painter.drawText(QRect(textLeft, y, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(name(), Qt::ElideRight, textWidth));
    y += titleMetrics.height() + spacing;
    const QFont helpFont = descriptionFont();
    painter.setFont(helpFont);
    painter.setPen(SemanticStyle::secondaryLabel(this));
    const QFontMetrics helpMetrics(helpFont);
    for (const QString &line : descriptionLines(description(), helpFont, textWidth)) {
        painter.drawText(QRect(textLeft, y, textWidth, helpMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += helpMetrics.height();
    }

    if (m_selected) {
        const int mark = Typography::pixelSize(TextStyle::title3);
        const QRect markRect(width() - 4 - mark, 4, mark, mark);
        painter.drawPixmap(markRect, SystemSymbol::pixmap(QStringLiteral("checkmark.circle.fill"), markRect.size(),
                                                          palette().color(QPalette::Highlight), devicePixelRatioF()));
    }
}
