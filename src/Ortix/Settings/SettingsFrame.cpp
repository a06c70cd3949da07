#include "Settings/SettingsFrame.h"

#include "Localization/LocalizationManager.h"
#include "Settings/SettingsView.h"
#include "UI/ControlStyle.h"
#include "UI/InkSwitch.h"
#include "UI/PaletteBox.h"
#include "UI/SystemSymbol.h"
#include "UI/Typography.h"
#include "UI/ReturnKey.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The square a section header's symbol sits on with a palette that has tiles.
class HeaderTile final : public QWidget
{
public:
    HeaderTile(const Palette::Tile &tile, qreal radius, const QString &symbol, QWidget *parent)
        : QWidget(parent)
        , m_tile(tile)
        , m_radius(radius)
        , m_symbol(symbol)
    {
        setFixedSize(22, 22);
        setObjectName(QStringLiteral("headerTile"));
    }

    const Palette::Tile &tile() const { return m_tile; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_tile.fill.resolved());
        painter.drawRoundedRect(rect(), m_radius, m_radius);
        painter.drawPixmap(QRect(5, 5, 12, 12),
                           SystemSymbol::pixmap(m_symbol, QSize(12, 12), m_tile.symbol.resolved(), devicePixelRatioF()));
    }

private:
    Palette::Tile m_tile;
    qreal m_radius;
    QString m_symbol;
};

} // namespace

namespace SettingsFrame {

QLabel *text(const QString &content, TextStyle style, QWidget *parent, bool wraps)
{
    auto *label = new QLabel(content, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Typography::sized(style));
    // A wrapped text takes the height its width gives it; a minimum of its free-standing size
    // hint (laid out at a guessed width) would make the column taller than it is and show the
    // page's scroll bar with nothing to scroll.
    label->setWordWrap(wraps);
    return label;
}

void tint(QWidget *widget, const QColor &color)
{
    QPalette colours = widget->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(group, QPalette::WindowText, color);
        colours.setColor(group, QPalette::Text, color);
    }
    widget->setPalette(colours);
}

QPushButton *button(const QString &key, const QString &shown, QWidget *parent)
{
    auto *button = new QPushButton(shown, parent);
    button->setObjectName(key);
    ReturnKey::pressesButton(button);
    return button;
}

QWidget *label(const QString &symbol, const QString &content, const QColor &color, TextStyle style, QWidget *parent)
{
    auto *widget = new QWidget(parent);
    auto *row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const int size = Typography::pixelSize(style);
    auto *icon = new QLabel(widget);
    icon->setPixmap(SystemSymbol::pixmap(symbol, QSize(size, size), color, widget->devicePixelRatioF()));
    row->addWidget(icon);
    QLabel *words = text(content, style, widget, true);
    tint(words, color);
    row->addWidget(words, 1);
    return widget;
}

} // namespace SettingsFrame

QWidget *SettingsView::header(const QString &symbol, const QString &key)
{
    const Palette p = palette();
    const qsizetype found = sectionKeys().indexOf(key);
    const qsizetype index = found < 0 ? 0 : found;
    const QColor colour = (p.headingColor ? *p.headingColor : p.ink).resolved();

    auto *widget = new QWidget;
    widget->setObjectName(QStringLiteral("header:") + key);
    auto *row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 14, 0, 4);
    row->setSpacing(8);
    if (!p.tiles.isEmpty()) {
        row->addWidget(new HeaderTile(p.tiles.at(index % p.tiles.size()), p.smallRadius, symbol, widget));
    } else {
        const int size = Typography::pixelSize(TextStyle::headline);
        auto *icon = new QLabel(widget);
        icon->setObjectName(QStringLiteral("headerSymbol"));
        icon->setPixmap(SystemSymbol::pixmap(symbol, QSize(size, size), colour, devicePixelRatioF()));
        row->addWidget(icon);
    }
    QLabel *title = SettingsFrame::text(m_services.loc.localized(key), TextStyle::headline, widget);
    title->setObjectName(QStringLiteral("headerTitle"));
    SettingsFrame::tint(title, colour);
    row->addWidget(title, 1);
    return widget;
}

QWidget *SettingsView::row(const QString &titleKey, const std::optional<QString> &hint, QWidget *trailing)
{
    auto *widget = new QWidget;
    widget->setObjectName(QStringLiteral("row:") + titleKey);
    auto *line = new QHBoxLayout(widget);
    line->setContentsMargins(0, 9, 0, 9);
    line->setSpacing(0);
    auto *labels = new QVBoxLayout;
    labels->setSpacing(2);
    QLabel *title = SettingsFrame::text(m_services.loc.localized(titleKey), TextStyle::body, widget, true);
    title->setObjectName(QStringLiteral("rowTitle"));
    labels->addWidget(title);
    if (hint) {
        QLabel *hintLabel = SettingsFrame::text(*hint, TextStyle::subheadline, widget, true);
        hintLabel->setObjectName(QStringLiteral("rowHint"));
        SettingsFrame::tint(hintLabel, palette().muted.resolved());
        labels->addWidget(hintLabel);
    }
    line->addLayout(labels, 1);
    line->addSpacing(12);
    if (trailing) {
        trailing->setParent(widget);
        line->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    return widget;
}

QWidget *SettingsView::toggleRow(const QString &titleKey, const std::optional<QString> &hint, std::function<bool()> read,
                                 std::function<void(bool)> write)
{
    auto *toggle = new InkSwitch;
    toggle->setObjectName(titleKey);
    toggle->setAccessibleName(m_services.loc.localized(titleKey));
    toggle->setChecked(read());
    connect(toggle, &InkSwitch::toggled, this, [write = std::move(write)](bool on) { write(on); });
    m_refreshers.append([toggle, read = std::move(read)] {
        const QSignalBlocker blocker(toggle);
        toggle->setChecked(read());
    });
    return row(titleKey, hint, toggle);
}

QWidget *SettingsView::row2(const QString &title, QWidget *trailing)
{
    auto *widget = new QWidget;
    auto *line = new QHBoxLayout(widget);
    line->setContentsMargins(0, 9, 0, 9);
    QLabel *label = SettingsFrame::text(title, TextStyle::body, widget);
    label->setObjectName(QStringLiteral("row2Title"));
    line->addWidget(label, 1);
    trailing->setParent(widget);
    line->addWidget(trailing);
    return widget;
}

QWidget *SettingsView::messageLine(const QString &content, const QString &objectName)
{
    auto *widget = new QWidget;
    auto *column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 8);
    QLabel *label = SettingsFrame::text(content, TextStyle::subheadline, widget, true);
    label->setObjectName(objectName);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    SettingsFrame::tint(label, palette().muted.resolved());
    column->addWidget(label);
    return widget;
}

QWidget *SettingsView::section(QWidget *sectionHeader, const QList<QWidget *> &boxes)
{
    auto *widget = new QWidget;
    widget->setObjectName(sectionHeader->objectName().replace(QStringLiteral("header:"), QStringLiteral("section:")));
    auto *column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    sectionHeader->setParent(widget);
    column->addWidget(sectionHeader);
    for (QWidget *content : boxes) {
        content->setParent(widget);
        column->addWidget(content);
    }
    return widget;
}

PaletteBox *SettingsView::box(const QList<QWidget *> &rows)
{
    const Palette p = palette();
    auto *container = new PaletteBox(p);
    // The controls inside stand on the box's colour: their outlines are measured against it.
    container->setPalette(ControlStyle::surfaced(container->palette(), p, p.sidebar.resolved()));
    for (QWidget *content : rows)
        container->addRow(content);
    return container;
}
