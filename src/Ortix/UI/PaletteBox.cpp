#include "UI/PaletteBox.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr int horizontalInset = 14;
constexpr int verticalInset = 4;
constexpr int dividerThickness = 1;
constexpr qreal borderMiterLimit = 10;

// One divider between two rows; it reads the box's palette when drawn, so a change of look
// reaches it without rebuilding the box.
class PaletteBoxDivider final : public QWidget
{
public:
    explicit PaletteBoxDivider(PaletteBox *box)
        : QWidget(box)
        , m_box(box)
    {
        setFixedHeight(dividerThickness);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setObjectName(QStringLiteral("paletteBoxDivider"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_box->boxPalette().line.resolved());
    }

private:
    PaletteBox *m_box;
};

} // namespace

PaletteBox::PaletteBox(const Palette &palette, QWidget *parent)
    : QWidget(parent)
    , m_palette(palette)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(horizontalInset, verticalInset, horizontalInset, verticalInset);
    m_layout->setSpacing(0);
}

PaletteBox::~PaletteBox()
{
    // The rows die with the box after this; their last reports must not rebuild a half-gone box.
    for (QWidget *row : std::as_const(m_rows)) {
        disconnect(row, nullptr, this, nullptr);
        row->removeEventFilter(this);
    }
}

void PaletteBox::setBoxPalette(const Palette &palette)
{
    m_palette = palette;
    update();
    for (QWidget *divider : std::as_const(m_dividers))
        divider->update();
}

void PaletteBox::addRow(QWidget *row)
{
    row->setParent(this);
    row->installEventFilter(this);
    connect(row, &QObject::destroyed, this, [this](QObject *gone) {
        m_rows.removeAll(static_cast<QWidget *>(gone));
        relayout();
    });
    m_rows << row;
    relayout();
}

QList<QWidget *> PaletteBox::rows() const
{
    return m_rows;
}

QList<QWidget *> PaletteBox::dividers() const
{
    return m_dividers;
}

bool PaletteBox::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
        && m_rows.contains(qobject_cast<QWidget *>(watched)))
        relayout();
    return QWidget::eventFilter(watched, event);
}

void PaletteBox::relayout()
{
    // A row counts unless it was hidden on purpose; the box itself may not be visible yet.
    QList<QWidget *> shown;
    for (QWidget *row : std::as_const(m_rows)) {
        if (!row->isHidden())
            shown << row;
    }
    // Showing the box shows its rows, which reports here again: nothing to redo then.
    if (shown == m_shownRows && m_layout->count() == m_rows.size() + m_dividers.size())
        return;
    m_shownRows = shown;

    while (m_layout->count() > 0)
        delete m_layout->takeAt(0);
    qDeleteAll(m_dividers);
    m_dividers.clear();

    for (QWidget *row : std::as_const(m_rows)) {
        m_layout->addWidget(row);
        const qsizetype at = shown.indexOf(row);
        if (at >= 0 && at + 1 < shown.size()) {
            auto *divider = new PaletteBoxDivider(this);
            m_layout->addWidget(divider);
            divider->show();
            m_dividers << divider;
        }
    }
}

void PaletteBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = m_palette.radius;
    const QRectF box = rect();

    QPainterPath fill;
    fill.addRoundedRect(box, radius, radius);
    painter.fillPath(fill, m_palette.sidebar.resolved());

    // Stroked inside the edge: the path is inset by half the line width.
    const qreal width = m_palette.borderWidth;
    if (width <= 0)
        return;
    QPen border(m_palette.line.resolved(), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    border.setMiterLimit(borderMiterLimit);
    painter.setPen(border);
    painter.setBrush(Qt::NoBrush);
    const qreal inset = width / 2;
    const qreal innerRadius = qMax<qreal>(0, radius - inset);
    painter.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), innerRadius, innerRadius);
}
