#include "Panels/InlineSearchView.h"

#include "Expansion/HotkeyFormatter.h"
#include "Panels/InlineSearchRow.h"
#include "Localization/LocalizationManager.h"
#include "Panels/OneLineLabel.h"
#include "Panels/SemanticStyle.h"
#include "UI/ApplicationAppearance.h"
#include "Store/Store.h"
#include "Text/Text.h"
#include "UI/SystemSymbol.h"
#include "UI/Typography.h"
#include "Keys/VirtualKeyTable.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace {

// The list glides to the new selection in the same time the palette takes to settle.
constexpr int scrollDurationMs = 120;
// The translucent material the palette floats on: the window colour, barely see-through.
constexpr qreal materialAlpha = 0.96;

// Virtual key codes of the digit keys 1 to 9, by position, so that Control with the key marked 1
// picks row 1 also on layouts whose digit row types other characters without Shift.
constexpr std::array<quint16, 9> digitKeyCodes = {18, 19, 20, 21, 23, 22, 26, 28, 25};

// How a piece of the palette is coloured. It stays on the piece, so a change of look recolours
// the open palette: the colours are the widget palette's, which the look replaces.
enum class Tone { secondaryText, tertiaryText, keyCap, divider, secondarySymbol, tertiarySymbol };
const char *const toneProperty = "searchTone";
const char *const symbolProperty = "searchSymbol";

void setTone(QWidget *widget, Tone tone, const QString &symbol = QString())
{
    widget->setProperty(toneProperty, int(tone));
    if (!symbol.isEmpty())
        widget->setProperty(symbolProperty, symbol);
}

} // namespace

InlineSearchView::InlineSearchView(Store &store, const LocalizationManager &loc, PickHandler onPick,
                                   CancelHandler onCancel, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_loc(loc)
    , m_onPick(std::move(onPick))
    , m_onCancel(std::move(onCancel))
{
    setFixedSize(width, height);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(makeSearchBar());
    stack->addWidget(makeDivider());

    m_results = new QStackedWidget(this);
    m_resultList = new QScrollArea(m_results);
    m_resultList->setObjectName(QStringLiteral("resultList"));
    m_resultList->setFrameShape(QFrame::NoFrame);
    m_resultList->setWidgetResizable(true);
    m_resultList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The keyboard stays in the search field: a click on the list or its scroll bar must not take
    // it to a control that does not answer the palette's keys.
    m_resultList->setFocusPolicy(Qt::NoFocus);
    m_resultList->verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
    m_resultList->viewport()->setAutoFillBackground(false);
    auto *rows = new QWidget;
    rows->setAutoFillBackground(false);
    m_rowsLayout = new QVBoxLayout(rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    m_rowsLayout->addStretch(1);
    m_resultList->setWidget(rows);
    m_results->addWidget(m_resultList);
    m_results->addWidget(makeEmptyState());
    stack->addWidget(m_results, 1);

    stack->addWidget(makeDivider());
    stack->addWidget(makeFooter());

    connect(&m_store, &Store::groupsChanged, this, &InlineSearchView::refresh);
    if (ApplicationAppearance *look = ApplicationAppearance::instance())
        connect(look, &ApplicationAppearance::darkChanged, this, &InlineSearchView::restyle);
    restyle();
    refresh();
}

void InlineSearchView::restyle()
{
    const QColor secondary = SemanticStyle::secondaryLabel(this);
    const QColor tertiary = SemanticStyle::tertiaryLabel(this);
    const auto colourRule = [](const QColor &color) { return QStringLiteral("color: %1;").arg(SemanticStyle::css(color)); };
    for (QWidget *widget : findChildren<QWidget *>()) {
        const QVariant tone = widget->property(toneProperty);
        if (!tone.isValid())
            continue;
        const QString symbol = widget->property(symbolProperty).toString();
        switch (Tone(tone.toInt())) {
        case Tone::secondaryText:
            widget->setStyleSheet(colourRule(secondary));
            break;
        case Tone::tertiaryText:
            widget->setStyleSheet(colourRule(tertiary));
            break;
        case Tone::keyCap:
            widget->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px; padding: 2px 5px;")
                                      .arg(SemanticStyle::css(SemanticStyle::quaternaryFill(this))));
            break;
        case Tone::divider:
            widget->setStyleSheet(QStringLiteral("background: %1;").arg(SemanticStyle::css(SemanticStyle::quaternaryFill(this))));
            break;
        case Tone::secondarySymbol:
        case Tone::tertiarySymbol: {
            const QColor tint = Tone(tone.toInt()) == Tone::secondarySymbol ? secondary : tertiary;
            if (auto *button = qobject_cast<QToolButton *>(widget))
                button->setIcon(SystemSymbol::icon(symbol, tint));
            else if (auto *label = qobject_cast<QLabel *>(widget))
                label->setPixmap(SystemSymbol::pixmap(symbol, label->property("symbolSize").toSize(), tint, devicePixelRatioF()));
            break;
        }
        }
    }
}

QList<SearchHit> InlineSearchView::hits(const Store &store, const QString &query, qsizetype limit)
{
    if (!Text::trimmed(query).isEmpty())
        return store.search(query, false, limit);

    // The library is ranked by reference and only the rows kept are copied out: the palette opens
    // on this list, and copying a hundred thousand snippets to show fifty would hold it.
    struct Candidate {
        qint64 modified;
        qsizetype order;
        const Snippet *snippet;
        const SnippetGroup *group;
    };
    const auto newerFirst = [](const Candidate &a, const Candidate &b) {
        return a.modified != b.modified ? a.modified > b.modified : a.order < b.order;
    };
    // Only the rows shown are kept while the library is read, the last of them on top of a heap:
    // a list of every snippet would be allocated, written and sorted to show fifty of them.
    const auto capacity = size_t(std::max<qsizetype>(limit, 0));
    std::vector<Candidate> recent;
    recent.reserve(std::min(capacity, size_t(store.snippetCount())));
    qsizetype order = 0;
    for (const SnippetGroup &group : store.groups()) {
        if (!group.enabled)
            continue;
        for (const Snippet &snippet : group.snippets) {
            if (!snippet.enabled || snippet.abbreviation.isEmpty())
                continue;
            // Invalid times sort as the oldest, as QDateTime orders them.
            const qint64 modified = snippet.modifiedAt.isValid() ? snippet.modifiedAt.toMSecsSinceEpoch()
                                                                 : std::numeric_limits<qint64>::min();
            const Candidate candidate{modified, order++, &snippet, &group};
            if (recent.size() < capacity) {
                recent.push_back(candidate);
                std::push_heap(recent.begin(), recent.end(), newerFirst);
            } else if (capacity > 0 && newerFirst(candidate, recent.front())) {
                std::pop_heap(recent.begin(), recent.end(), newerFirst);
                recent.back() = candidate;
                std::push_heap(recent.begin(), recent.end(), newerFirst);
            }
        }
    }
    std::sort_heap(recent.begin(), recent.end(), newerFirst);
    const auto kept = qsizetype(recent.size());
    QList<SearchHit> hits;
    hits.reserve(kept);
    for (qsizetype i = 0; i < kept; ++i)
        hits.append(SearchHit{*recent[size_t(i)].snippet, recent[size_t(i)].group->id, recent[size_t(i)].group->name, 0});
    return hits;
}

QString InlineSearchView::query() const
{
    return m_searchField->text();
}

void InlineSearchView::setQuery(const QString &query)
{
    m_searchField->setText(query);
}

void InlineSearchView::move(int step)
{
    if (m_hits.isEmpty())
        return;
    setSelection(std::min<int>(m_hits.size() - 1, std::max(0, m_selection + step)), false);
}

void InlineSearchView::expandSelected()
{
    pick(m_selection);
}

void InlineSearchView::pick(int index)
{
    if (index < 0 || index >= m_hits.size())
        return;
    // A copy: the handler may close the palette and so end this view.
    const Snippet snippet = m_hits.at(index).snippet;
    m_onPick(snippet);
}

bool InlineSearchView::eventFilter(QObject *watched, QEvent *event)
{
    // Installed on the application while the palette is shown, like a key monitor: it sees every
    // key press before the widget it is for, wherever in the palette the focus is.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QWidget::eventFilter(watched, event);
    auto *receiver = static_cast<QWidget *>(watched);
    if (receiver->window() != window())
        return QWidget::eventFilter(watched, event);
    return handleKey(receiver, static_cast<QKeyEvent *>(event));
}

bool InlineSearchView::handleKey(QWidget *receiver, QKeyEvent *key)
{
    switch (key->key()) {
    case Qt::Key_Escape:
        m_onCancel();
        return true;
    case Qt::Key_Down:
        move(+1);
        return true;
    case Qt::Key_Up:
        move(-1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        expandSelected();
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // There is nowhere else for the keyboard to go.
        m_searchField->setFocus(Qt::TabFocusReason);
        return true;
    default:
        break;
    }
    if (const int index = quickPickIndex(key); index >= 0) {
        pick(index);
        return true;
    }
    // Typing goes to the search field, whichever part of the palette has the focus.
    if (receiver != m_searchField && !key->text().isEmpty() && key->text().at(0).isPrint()) {
        m_searchField->setFocus(Qt::OtherFocusReason);
        QCoreApplication::sendEvent(m_searchField, key);
        return true;
    }
    return false;
}

int InlineSearchView::quickPickIndex(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers chord = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (chord != Qt::ControlModifier)
        return -1;
    if (event->key() >= Qt::Key_1 && event->key() <= Qt::Key_9)
        return event->key() - Qt::Key_1;
    if (const auto code = VirtualKeyTable::virtualKeyCodeOfXKeycode(event->nativeScanCode())) {
        const auto position = std::find(digitKeyCodes.begin(), digitKeyCodes.end(), *code);
        if (position != digitKeyCodes.end())
            return int(position - digitKeyCodes.begin());
    }
    return -1;
}

void InlineSearchView::setTranslucent(bool translucent)
{
    m_translucent = translucent;
    update();
}

void InlineSearchView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    QColor material = palette().color(QPalette::Window);
    if (m_translucent)
        material.setAlphaF(materialAlpha);
    painter.fillPath(shape, material);
    painter.setPen(QPen(SemanticStyle::quaternaryFill(this), 1));
    painter.drawPath(shape);
}

void InlineSearchView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    qApp->installEventFilter(this);
    m_searchField->setFocus(Qt::OtherFocusReason);
}

void InlineSearchView::hideEvent(QHideEvent *event)
{
    qApp->removeEventFilter(this);
    QWidget::hideEvent(event);
}

void InlineSearchView::mousePressEvent(QMouseEvent *event)
{
    // Presses that reach the view fell on its background: the rows and controls take their own.
    if (m_drag.press(this, event)) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void InlineSearchView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_drag.move(this, event)) {
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void InlineSearchView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_drag.release(event)) {
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

QWidget *InlineSearchView::makeSearchBar()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(10);

    const int iconSize = Typography::pixelSize(TextStyle::title3);
    auto *magnifier = new QLabel(bar);
    magnifier->setObjectName(QStringLiteral("magnifier"));
    magnifier->setProperty("symbolSize", QSize(iconSize, iconSize));
    setTone(magnifier, Tone::secondarySymbol, QStringLiteral("magnifyingglass"));
    row->addWidget(magnifier);

    m_searchField = new QLineEdit(bar);
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->setFrame(false);
    // Scoped to the field: a rule without a selector also reaches the menu it opens on a right click.
    m_searchField->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    m_searchField->setFont(Typography::sized(TextStyle::title3));
    m_searchField->setPlaceholderText(m_loc.localized(QStringLiteral("search.placeholder")));
    // Also while the view is not shown as a palette, when no application-wide filter runs.
    m_searchField->installEventFilter(this);
    connect(m_searchField, &QLineEdit::textChanged, this, &InlineSearchView::queryEdited);
    row->addWidget(m_searchField, 1);

    const auto makeButton = [&](const QString &symbol, const QString &name, const QString &help) {
        auto *button = new QToolButton(bar);
        button->setObjectName(name);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        setTone(button, Tone::secondarySymbol, symbol);
        button->setToolTip(help);
        button->setAccessibleName(help);
        row->addWidget(button);
        return button;
    };
    m_clearButton = makeButton(QStringLiteral("xmark.circle.fill"), QStringLiteral("clearButton"),
                               m_loc.localized(QStringLiteral("common.clear")));
    m_clearButton->setVisible(false);
    connect(m_clearButton, &QToolButton::clicked, this, [this] { m_searchField->clear(); });
    QToolButton *close = makeButton(QStringLiteral("xmark"), QStringLiteral("closeButton"),
                                    m_loc.localized(QStringLiteral("search.hint.close")));
    connect(close, &QToolButton::clicked, this, [this] { m_onCancel(); });
    return bar;
}

QWidget *InlineSearchView::makeEmptyState()
{
    auto *empty = new QWidget(this);
    empty->setObjectName(QStringLiteral("emptyState"));
    auto *column = new QVBoxLayout(empty);
    column->setSpacing(6);
    column->addStretch(1);
    const int iconSize = Typography::pixelSize(TextStyle::largeTitle);
    auto *icon = new QLabel(empty);
    icon->setAlignment(Qt::AlignCenter);
    icon->setProperty("symbolSize", QSize(iconSize, iconSize));
    setTone(icon, Tone::tertiarySymbol, QStringLiteral("magnifyingglass"));
    column->addWidget(icon);
    m_emptyText = new OneLineLabel(QString(), empty);
    m_emptyText->setObjectName(QStringLiteral("emptyText"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    setTone(m_emptyText, Tone::secondaryText);
    column->addWidget(m_emptyText);
    column->addStretch(1);
    return empty;
}

QWidget *InlineSearchView::makeFooter()
{
    auto *footer = new QWidget(this);
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(14);
    row->addWidget(makeHint(QStringLiteral("\u2191\u2193"), m_loc.localized(QStringLiteral("search.hint.navigate"))));
    row->addWidget(makeHint(QStringLiteral("\u21a9"), m_loc.localized(QStringLiteral("search.hint.expand"))));
    row->addWidget(makeHint(HotkeyFormatter::keySequenceText(QKeySequence(Qt::CTRL | Qt::Key_1)) + QStringLiteral("\u20139"),
                            m_loc.localized(QStringLiteral("search.hint.jump"))));
    row->addWidget(makeHint(QStringLiteral("esc"), m_loc.localized(QStringLiteral("search.hint.close"))));
    row->addStretch(1);
    m_count = new QLabel(footer);
    m_count->setObjectName(QStringLiteral("count"));
    m_count->setFont(Typography::sized(TextStyle::subheadline));
    setTone(m_count, Tone::tertiaryText);
    row->addWidget(m_count);
    return footer;
}

QWidget *InlineSearchView::makeDivider()
{
    auto *line = new QWidget(this);
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground, true);
    setTone(line, Tone::divider);
    return line;
}

QWidget *InlineSearchView::makeHint(const QString &cap, const QString &label)
{
    auto *hint = new QWidget(this);
    auto *row = new QHBoxLayout(hint);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto *keyCap = new QLabel(cap, hint);
    keyCap->setTextFormat(Qt::PlainText);
    keyCap->setFont(SemanticStyle::monospaced(TextStyle::subheadline));
    setTone(keyCap, Tone::keyCap);
    row->addWidget(keyCap);
    auto *text = new QLabel(label, hint);
    text->setTextFormat(Qt::PlainText);
    text->setFont(Typography::sized(TextStyle::subheadline));
    setTone(text, Tone::secondaryText);
    row->addWidget(text);
    return hint;
}

void InlineSearchView::queryEdited(const QString &text)
{
    m_clearButton->setVisible(!text.isEmpty());
    m_selection = 0;
    m_suppressScrollOnSelectionChange = false;
    refresh();
    scrollToSelection();
}

void InlineSearchView::refresh()
{
    m_hits = hits(m_store, query(), maxResults);

    for (InlineSearchRow *row : std::as_const(m_rows)) {
        // Later: the row may be the one whose click led here.
        row->hide();
        m_rowsLayout->removeWidget(row);
        row->deleteLater();
    }
    m_rows.clear();
    QWidget *container = m_resultList->widget();
    for (int index = 0; index < m_hits.size(); ++index) {
        auto *row = new InlineSearchRow(m_hits.at(index), index, index == m_selection, container);
        connect(row, &InlineSearchRow::pointed, this, [this](int pointed) {
            if (pointed != m_selection)
                setSelection(pointed, true);
        });
        connect(row, &InlineSearchRow::clicked, this, &InlineSearchView::pick);
        m_rowsLayout->insertWidget(index, row);
        m_rows.append(row);
    }
    m_rowsLayout->activate();

    qsizetype snippets = 0;
    for (const SnippetGroup &group : m_store.groups())
        snippets += group.snippets.size();
    m_results->setCurrentIndex(m_hits.isEmpty() ? 1 : 0);
    // Without a query there is nothing to match: an empty list says why it is empty.
    if (!Text::trimmed(query()).isEmpty())
        m_emptyText->setFullText(m_loc.localized(QStringLiteral("snippets.empty.noMatch"), {query()}));
    else if (snippets == 0)
        m_emptyText->setFullText(m_loc.localized(QStringLiteral("search.empty.library")));
    else
        m_emptyText->setFullText(m_loc.localized(QStringLiteral("search.empty.noneEnabled")));
    m_count->setText(m_loc.localized(QStringLiteral("search.count"), {int(m_hits.size()), int(snippets)}));
}

void InlineSearchView::setSelection(int index, bool byPointer)
{
    if (index == m_selection)
        return;
    if (m_selection >= 0 && m_selection < m_rows.size())
        m_rows.at(m_selection)->setSelected(false);
    m_selection = index;
    if (m_selection >= 0 && m_selection < m_rows.size())
        m_rows.at(m_selection)->setSelected(true);

    if (byPointer)
        m_suppressScrollOnSelectionChange = true;
    if (m_suppressScrollOnSelectionChange) {
        m_suppressScrollOnSelectionChange = false;
        return;
    }
    scrollToSelection();
}

void InlineSearchView::scrollToSelection()
{
    if (m_selection < 0 || m_selection >= m_rows.size())
        return;
    m_rowsLayout->activate();
    const InlineSearchRow *row = m_rows.at(m_selection);
    QScrollBar *bar = m_resultList->verticalScrollBar();
    const int centred = row->y() + row->height() / 2 - m_resultList->viewport()->height() / 2;
    const int target = std::clamp(centred, bar->minimum(), bar->maximum());

    if (m_scrollAnimation)
        m_scrollAnimation->stop();
    auto *animation = new QPropertyAnimation(bar, "value", this);
    animation->setDuration(scrollDurationMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(bar->value());
    animation->setEndValue(target);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    m_scrollAnimation = animation;
}
