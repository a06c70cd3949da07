#include "Library/PreviewText.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace {

// The text as one layout can break it: line feeds become line separators, the one character a
// layout always breaks at, so that positions in the layout are positions in the text.
QString laidOutForm(const QString &text)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        if (c == u'\n')
            out[i] = QChar::LineSeparator;
        else if (c == u'\r')
            out[i] = i + 1 < out.size() && out.at(i + 1) == u'\n' ? QChar(u' ') : QChar::LineSeparator;
    }
    return out;
}

bool isCopyOrSelectAll(const QKeyEvent *event)
{
    return event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll);
}

} // namespace

PreviewText::PreviewText(QWidget *parent)
    : QWidget(parent)
    , m_copy(new QAction(this))
    , m_selectAll(new QAction(this))
{
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::IBeamCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The shortcuts are shown in the menu; the keys themselves are taken in keyPressEvent, before
    // the window's own Edit menu sees them.
    m_copy->setShortcut(QKeySequence::Copy);
    m_copy->setShortcutContext(Qt::WidgetShortcut);
    m_copy->setEnabled(false);
    m_selectAll->setShortcut(QKeySequence::SelectAll);
    m_selectAll->setShortcutContext(Qt::WidgetShortcut);
    connect(m_copy, &QAction::triggered, this, &PreviewText::copy);
    connect(m_selectAll, &QAction::triggered, this, &PreviewText::selectAll);
    addAction(m_copy);
    addAction(m_selectAll);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

PreviewText::~PreviewText() = default;

void PreviewText::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_anchor = 0;
    m_cursor = 0;
    m_selecting = false;
    m_copy->setEnabled(false);
    setAccessibleName(text);
    forgetLayout();
    updateGeometry();
    update();
}

QString PreviewText::selectedText() const
{
    const int from = std::min(m_anchor, m_cursor);
    const int to = std::max(m_anchor, m_cursor);
    return m_text.mid(from, to - from);
}

void PreviewText::copy() const
{
    const QString selected = selectedText();
    if (!selected.isEmpty())
        QGuiApplication::clipboard()->setText(selected);
}

void PreviewText::selectAll()
{
    select(0, int(m_text.size()));
}

void PreviewText::select(int anchor, int cursor)
{
    const int end = int(m_text.size());
    m_anchor = std::clamp(anchor, 0, end);
    m_cursor = std::clamp(cursor, 0, end);
    m_copy->setEnabled(m_anchor != m_cursor);
    update();
}

void PreviewText::forgetLayout()
{
    m_layout.reset();
    m_layoutWidth = -1;
    m_heights.clear();
}

const QTextLayout &PreviewText::layoutAt(int width) const
{
    width = std::max(width, 1);
    if (m_layout && m_layoutWidth == width)
        return *m_layout;
    if (!m_layout) {
        // Made once per text: breaking it into lines again at another width reuses its shaping.
        m_layout = std::make_unique<QTextLayout>(laidOutForm(m_text), font());
        QTextOption option(Qt::AlignLeading);
        option.setTextDirection(layoutDirection());
        // A long word or address breaks where it must rather than running out of the box.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_layout->setTextOption(option);
        m_layout->setCacheEnabled(true);
    }
    qreal y = 0;
    m_layout->beginLayout();
    for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    m_layout->endLayout();
    m_layoutWidth = width;
    m_heights.insert(width, int(std::ceil(y)));
    return *m_layout;
}

int PreviewText::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const int inner = std::max(width - margins.left() - margins.right(), 1);
    if (!m_heights.contains(inner))
        layoutAt(inner);
    return m_heights.value(inner) + margins.top() + margins.bottom();
}

QSize PreviewText::sizeHint() const
{
    // Wide enough for a sentence; the height is always asked for the width it gets.
    const int width = fontMetrics().averageCharWidth() * 40;
    return {width, heightForWidth(width)};
}

QSize PreviewText::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    return {fontMetrics().averageCharWidth() * 4 + margins.left() + margins.right(),
            fontMetrics().lineSpacing() + margins.top() + margins.bottom()};
}

void PreviewText::paintEvent(QPaintEvent *)
{
    const QRect area = contentsRect();
    const QTextLayout &layout = layoutAt(area.width());
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    QList<QTextLayout::FormatRange> selections;
    if (m_anchor != m_cursor) {
        const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
        QTextLayout::FormatRange range;
        range.start = std::min(m_anchor, m_cursor);
        range.length = std::abs(m_cursor - m_anchor);
        range.format.setBackground(palette().brush(group, QPalette::Highlight));
        range.format.setForeground(palette().brush(group, QPalette::HighlightedText));
        selections.append(range);
    }
    layout.draw(&painter, area.topLeft(), selections, area);
}

int PreviewText::positionAt(const QPoint &point) const
{
    const QRect area = contentsRect();
    const QTextLayout &layout = layoutAt(area.width());
    const QPointF at = point - area.topLeft();
    const int count = layout.lineCount();
    if (count == 0)
        return 0;
    for (int i = 0; i < count; ++i) {
        const QTextLine line = layout.lineAt(i);
        if (at.y() < line.y() + line.height())
            return line.xToCursor(at.x());
    }
    return layout.lineAt(count - 1).xToCursor(at.x());
}

void PreviewText::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int at = positionAt(event->position().toPoint());
    m_selecting = true;
    select(event->modifiers() & Qt::ShiftModifier ? m_anchor : at, at);
}

void PreviewText::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_selecting || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    select(m_anchor, positionAt(event->position().toPoint()));
}

void PreviewText::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_selecting) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_selecting = false;
    // What is selected with the mouse is the primary selection, for a middle click elsewhere.
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection() && m_anchor != m_cursor)
        clipboard->setText(selectedText(), QClipboard::Selection);
}

void PreviewText::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // The word under the pointer alone, without the space after it, as a text field selects it.
    const int at = positionAt(event->position().toPoint());
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, m_text);
    words.setPosition(at);
    const qsizetype start = words.isAtBoundary() ? at : words.toPreviousBoundary();
    words.setPosition(at);
    const qsizetype end = words.toNextBoundary();
    m_selecting = true;
    select(int(std::max<qsizetype>(start, 0)), int(end < 0 ? m_text.size() : end));
}

bool PreviewText::event(QEvent *event)
{
    // Copy and Select All mean this text while it has the keyboard, not the window's menu.
    if (event->type() == QEvent::ShortcutOverride && isCopyOrSelectAll(static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void PreviewText::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy))
        copy();
    else if (event->matches(QKeySequence::SelectAll))
        selectAll();
    else
        QWidget::keyPressEvent(event);
}

void PreviewText::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange
        || event->type() == QEvent::StyleChange) {
        forgetLayout();
        updateGeometry();
    }
}
