#include "Panels/InlineSearchRow.h"

#include "Expansion/HotkeyFormatter.h"
#include "Placeholders/MacroPreview.h"
#include "Panels/OneLineLabel.h"
#include "Panels/SemanticStyle.h"
#include "UI/Contrast.h"
#include "UI/Typography.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QTimeZone>
#include <QVBoxLayout>

namespace {

// On the accent colour every text is in the colour drawn on it, at these strengths, as far as
// each still reads.
constexpr qreal selectedPreviewAlpha = 0.8;
constexpr qreal selectedDetailAlpha = 0.75;
// A shade of the accent away from the text on it, so the trigger reads as well as on the accent.
constexpr qreal selectedChipShadeAlpha = 0.2;
constexpr qreal chipFillAlpha = 0.12;
// A group name is cut no shorter than this while the text beside it wants the room.
constexpr int groupMinimumWidth = 160;
constexpr int rowSpacing = 10;
constexpr int textToGroupGap = 8;

// `text` laid over `accent` at `share`, taken back toward `text` as far as it must go to be read.
QColor textOn(const QColor &accent, const QColor &text, qreal share)
{
    return Contrast::reaching(Contrast::mixed(accent, text, share), text, accent, Contrast::textMinimum);
}

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}

QString colorRule(const QColor &color)
{
    return QStringLiteral("color: %1;").arg(SemanticStyle::css(color));
}

} // namespace

InlineSearchRow::InlineSearchRow(const SearchHit &hit, int index, bool isSelected, QWidget *parent)
    : QWidget(parent)
    , m_hit(hit)
    , m_index(index)
    , m_selected(isSelected)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_StyledBackground, false);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 7, 14, 7);
    row->setSpacing(rowSpacing);

    m_chip = new QLabel(hit.snippet.abbreviation, this);
    m_chip->setObjectName(QStringLiteral("chip"));
    m_chip->setTextFormat(Qt::PlainText);
    m_chip->setFont(SemanticStyle::monospaced(TextStyle::body, QFont::Bold));
    row->addWidget(m_chip, 0, Qt::AlignVCenter);
    // A snippet found by its label or content may have no trigger: no empty chip for it.
    m_chip->setVisible(!hit.snippet.abbreviation.isEmpty());

    auto *column = new QVBoxLayout;
    column->setSpacing(1);
    if (!hit.snippet.label.isEmpty()) {
        m_label = new OneLineLabel(hit.snippet.label, this);
        m_label->setFont(Typography::sized(TextStyle::body));
        column->addWidget(m_label);
    }
    m_preview = new OneLineLabel(preview(hit.snippet.content), this);
    m_preview->setFont(Typography::sized(TextStyle::subheadline));
    column->addWidget(m_preview);
    row->addLayout(column, 1);
    row->addSpacing(textToGroupGap);

    m_group = new OneLineLabel(hit.groupName, this);
    m_group->setObjectName(QStringLiteral("group"));
    m_group->setFont(Typography::sized(TextStyle::subheadline));
    m_group->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_group->setMaximumWidth(groupMinimumWidth);
    row->addWidget(m_group, 0, Qt::AlignVCenter);

    if (index < numberedRows) {
        m_badge = new QLabel(badge(index), this);
        m_badge->setFont(SemanticStyle::monospaced(TextStyle::subheadline));
        row->addWidget(m_badge, 0, Qt::AlignVCenter);
    }
    // The row is one target: the pointer over its texts points at the row.
    for (QWidget *child : findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    applyColors();
}

void InlineSearchRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitGroup();
}

void InlineSearchRow::fitGroup()
{
    const QMargins margins = layout()->contentsMargins();
    int others = margins.left() + margins.right() + textToGroupGap + rowSpacing;
    if (!m_chip->isHidden())
        others += m_chip->sizeHint().width() + rowSpacing;
    if (m_badge)
        others += m_badge->sizeHint().width() + rowSpacing;
    int textNeed = m_preview->sizeHint().width();
    if (m_label)
        textNeed = std::max(textNeed, m_label->sizeHint().width());
    const int room = width() - others - textNeed;
    m_group->setMaximumWidth(std::max(groupMinimumWidth, room));
}

void InlineSearchRow::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    applyColors();
    update();
}

QString InlineSearchRow::preview(const QString &content)
{
    return MacroPreview::oneLine(content, QDateTime::currentDateTime(), QTimeZone::systemTimeZone(), QLocale());
}

QString InlineSearchRow::badge(int index)
{
    // The other desktop's Command-digit is Control-digit here, as every Command shortcut is.
    if (index < 0 || index >= numberedRows)
        return {};
    return HotkeyFormatter::keySequenceText(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + index)));
}

void InlineSearchRow::paintEvent(QPaintEvent *)
{
    if (!m_selected)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), SemanticStyle::accent(this));
}

void InlineSearchRow::mousePressEvent(QMouseEvent *event)
{
    // Taken here, so a press on a row never starts a drag of the palette behind it.
    event->accept();
}

void InlineSearchRow::mouseMoveEvent(QMouseEvent *event)
{
    // Only a pointer that really moves selects: rows rebuilt under a resting pointer must not take
    // the selection away from the first row.
    Q_EMIT pointed(m_index);
    QWidget::mouseMoveEvent(event);
}

void InlineSearchRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT clicked(m_index);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void InlineSearchRow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}

void InlineSearchRow::applyColors()
{
    const QColor accent = SemanticStyle::accent(this);
    const QColor onAccent = SemanticStyle::onAccent(this);
    const QColor primary = m_selected ? onAccent : SemanticStyle::primaryLabel(this);
    const QColor secondary = SemanticStyle::secondaryLabel(this);
    const QColor shade = onAccent.lightnessF() > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
    const QColor chipFill = m_selected ? withAlpha(shade, selectedChipShadeAlpha) : withAlpha(secondary, chipFillAlpha);

    m_chip->setStyleSheet(QStringLiteral("%1 background: %2; border-radius: 4px; padding: 2px 6px;")
                              .arg(colorRule(primary), SemanticStyle::css(chipFill)));
    if (m_label)
        m_label->setStyleSheet(colorRule(primary));
    m_preview->setStyleSheet(colorRule(m_selected ? textOn(accent, onAccent, selectedPreviewAlpha) : secondary));
    m_group->setStyleSheet(colorRule(m_selected ? textOn(accent, onAccent, selectedDetailAlpha) : secondary));
    if (m_badge)
        m_badge->setStyleSheet(colorRule(m_selected ? textOn(accent, onAccent, selectedDetailAlpha) : SemanticStyle::tertiaryLabel(this)));
}
