#include "Settings/SettingsTabBar.h"

#include "Localization/LocalizationManager.h"
#include "UI/SystemSymbol.h"
#include "UI/Typography.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int minimumLabelWidth = 84;
constexpr int padding = 6;
constexpr int iconBox = 20;
constexpr int symbolSize = 17;
constexpr int labelSpacing = 3;
constexpr int badgeSize = 10;

QFont labelFont(bool selected)
{
    QFont font = Typography::sized(TextStyle::subheadline);
    font.setWeight(selected ? QFont::DemiBold : QFont::Normal);
    return font;
}

} // namespace

SettingsTabButton::SettingsTabButton(SettingsTab tab, const LocalizationManager &loc, std::function<Palette()> palette,
                                     QWidget *parent)
    : QAbstractButton(parent)
    , m_tab(tab)
    , m_loc(loc)
    , m_palette(std::move(palette))
{
    setObjectName(QStringLiteral("settings.tab.") + SettingsTabs::rawValue(tab));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setText(m_loc.localized(objectName()));
}

QString SettingsTabButton::symbol(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general:
        return QStringLiteral("gearshape");
    case SettingsTab::shortcuts:
        return QStringLiteral("keyboard");
    case SettingsTab::sync:
        return QStringLiteral("icloud");
    case SettingsTab::appearance:
        return QStringLiteral("paintpalette");
    case SettingsTab::about:
        return QStringLiteral("info.circle");
    }
    return {};
}

void SettingsTabButton::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
    updateGeometry();
    update();
}

void SettingsTabButton::retranslate()
{
    setText(m_loc.localized(objectName()));
    updateGeometry();
}

void SettingsTabButton::setBadge(bool shown)
{
    if (m_badge == shown)
        return;
    m_badge = shown;
    update();
}

QSize SettingsTabButton::sizeHint() const
{
    const QFontMetrics metrics(labelFont(true));
    const int width = std::max(minimumLabelWidth, metrics.horizontalAdvance(text()) + 4);
    return {width + 2 * padding, iconBox + labelSpacing + metrics.height() + 2 * padding};
}

void SettingsTabButton::paintEvent(QPaintEvent *)
{
    const Palette p = m_palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_selected) {
        QPainterPath shape;
        shape.addRoundedRect(area, p.smallRadius, p.smallRadius);
        painter.fillPath(shape, p.field.resolved());
        painter.setPen(QPen(p.line.resolved(), 1));
        painter.drawPath(shape);
    }
    const QColor tint = (m_selected ? p.ink : p.muted).resolved();
    const QRect iconRect((width() - symbolSize) / 2, padding + (iconBox - symbolSize) / 2, symbolSize, symbolSize);
    painter.drawPixmap(iconRect, SystemSymbol::pixmap(symbol(m_tab), iconRect.size(), tint, devicePixelRatioF()));
    if (m_badge) {
        const QRect badge(iconRect.right() + 7 - badgeSize / 2, iconRect.top() - 4 - badgeSize / 2 + 2, badgeSize, badgeSize);
        painter.drawPixmap(badge, SystemSymbol::pixmap(QStringLiteral("exclamationmark.circle.fill"), badge.size(),
                                                       p.warn.resolved(), devicePixelRatioF()));
    }
    painter.setFont(labelFont(m_selected));
    painter.setPen(tint);
    const QRect textRect(padding, padding + iconBox + labelSpacing, width() - 2 * padding,
                         height() - 2 * padding - iconBox - labelSpacing);
    painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop, text());
}

SettingsTabBar::SettingsTabBar(const LocalizationManager &loc, std::function<Palette()> palette, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(4);
    row->addStretch(1);
    for (const SettingsTab tab : SettingsTabs::allCases()) {
        auto *button = new SettingsTabButton(tab, loc, palette, this);
        connect(button, &QAbstractButton::clicked, this, [this, tab] { Q_EMIT tabPressed(tab); });
        row->addWidget(button);
        m_buttons.append(button);
    }
    row->addStretch(1);
}

void SettingsTabBar::setCurrent(SettingsTab tab)
{
    for (SettingsTabButton *button : std::as_const(m_buttons))
        button->setSelected(button->tab() == tab);
}

void SettingsTabBar::setGeneralBadge(bool shown)
{
    button(SettingsTab::general)->setBadge(shown);
}

SettingsTabButton *SettingsTabBar::button(SettingsTab tab) const
{
    for (SettingsTabButton *button : m_buttons) {
        if (button->tab() == tab)
            return button;
    }
    return nullptr;
}

void SettingsTabBar::retranslate()
{
    for (SettingsTabButton *button : std::as_const(m_buttons))
        button->retranslate();
}
