#include "UI/ControlStyle.h"

#include "UI/Contrast.h"
#include "UI/Palette.h"
#include "UI/ReturnKey.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>

namespace {

// The base style rounds its controls this much; the outline follows the same shape.
constexpr qreal controlRadius = 2;
constexpr qreal indicatorRadius = 3;
constexpr qreal checkMarkWidth = 1.8;
// The focus ring is twice the width of a default button's outline, so the two never read alike.
constexpr qreal focusRingWidth = 2;
constexpr qreal disabledOpacity = 0.5;
constexpr int buttonPadding = 6;
constexpr int scrollBarExtent = 10;
constexpr int scrollHandleMinimum = 24;
constexpr int scrollHandleInset = 2;

void strokeOutline(QPainter *painter, const QRect &rect, const QColor &color, qreal radius, qreal width = 1)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(color, width));
    const qreal inset = width / 2;
    painter->drawRoundedRect(QRectF(rect).adjusted(inset, inset, -inset, -inset), radius, radius);
    painter->restore();
}

// Return presses the push button that has the keyboard (see ReturnKey): while one other than
// `button` has it, `button` is not what Return presses and must not look as if it were.
bool anotherButtonHasKeyboard(const QWidget *button)
{
    const QPushButton *focused = button ? ReturnKey::focusedButton(button->window()) : nullptr;
    return focused && focused != button;
}

// A default button looks so only while no other button has the keyboard; when the keyboard moves
// between buttons, the default buttons of the windows concerned are drawn again. From the event
// loop: the keyboard also moves while a window is being torn down, when its children are going.
void redrawDefaultButtons(QWidget *focus)
{
    if (!qobject_cast<QPushButton *>(focus))
        return;
    QWidget *window = focus->window();
    QMetaObject::invokeMethod(
        window,
        [window] {
            for (QPushButton *button : window->findChildren<QPushButton *>()) {
                if (button->isDefault())
                    button->update();
            }
        },
        Qt::QueuedConnection);
}

void drawCheckBox(const QStyleOption *option, QPainter *painter)
{
    const QPalette &palette = option->palette;
    const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool on = option->state & QStyle::State_On;
    const bool partly = option->state & QStyle::State_NoChange;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (!(option->state & QStyle::State_Enabled))
        painter->setOpacity(disabledOpacity);
    if (on || partly) {
        painter->setPen(QPen(palette.color(QPalette::Highlight), 1));
        painter->setBrush(palette.color(QPalette::Highlight));
        painter->drawRoundedRect(box, indicatorRadius, indicatorRadius);
        QPen mark(palette.color(QPalette::HighlightedText), checkMarkWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter->setPen(mark);
        painter->setBrush(Qt::NoBrush);
        const qreal w = box.width();
        const qreal h = box.height();
        if (partly) {
            painter->drawLine(QPointF(box.left() + w * 0.25, box.center().y()),
                              QPointF(box.right() - w * 0.25, box.center().y()));
        } else {
            QPainterPath check;
            check.moveTo(box.left() + w * 0.22, box.top() + h * 0.52);
            check.lineTo(box.left() + w * 0.42, box.top() + h * 0.72);
            check.lineTo(box.left() + w * 0.78, box.top() + h * 0.30);
            painter->drawPath(check);
        }
    } else {
        const QColor outline = (option->state & QStyle::State_HasFocus) ? palette.color(QPalette::Highlight)
                                                                        : ControlStyle::outline(palette);
        painter->setPen(QPen(outline, 1));
        painter->setBrush(palette.color(QPalette::Base));
        painter->drawRoundedRect(box, indicatorRadius, indicatorRadius);
    }
    painter->restore();
}

} // namespace

ControlStyle::ControlStyle(QStyle *base)
    : QProxyStyle(base)
{
}

ControlStyle *ControlStyle::instance()
{
    static QPointer<ControlStyle> style;
    if (!style) {
        // A base of the application's own kind, so the panels look like the rest of the program.
        QStyle *base = QStyleFactory::create(QApplication::style()->name());
        style = new ControlStyle(base);
        style->setParent(qApp);
        QObject::connect(qApp, &QApplication::focusChanged, style, [](QWidget *old, QWidget *now) {
            redrawDefaultButtons(old);
            redrawDefaultButtons(now);
        });
    }
    return style;
}

void ControlStyle::apply(QWidget *root)
{
    ControlStyle *style = instance();
    root->setStyle(style);
    for (QWidget *child : root->findChildren<QWidget *>())
        child->setStyle(style);
}

QPalette ControlStyle::surfaced(QPalette roles, const Palette &palette, const QColor &surface)
{
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        roles.setColor(group, QPalette::Window, surface);
        roles.setColor(group, QPalette::Base, surface);
        roles.setColor(group, QPalette::AlternateBase, palette.field.resolved());
        roles.setColor(group, QPalette::Button, palette.field.resolved());
        roles.setColor(group, QPalette::Mid, palette.line.resolved());
        // The palette's subdued text reads on each of its surfaces, which a field's hint must.
        roles.setColor(group, QPalette::PlaceholderText, palette.muted.resolved());
    }
    // A button that cannot be pressed still says what it would do: its text is subdued, not
    // the base style's grey that all but vanishes on the field colour in the dark look.
    roles.setColor(QPalette::Disabled, QPalette::ButtonText, palette.muted.resolved());
    return roles;
}

QColor ControlStyle::outline(const QPalette &palette)
{
    return Contrast::reaching(palette.color(QPalette::Mid), palette.color(QPalette::WindowText),
                              palette.color(QPalette::Window));
}

QColor ControlStyle::checkedFill(const QPalette &palette)
{
    return Contrast::reaching(palette.color(QPalette::Highlight), palette.color(QPalette::WindowText),
                              palette.color(QPalette::Button));
}

void ControlStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                               const QWidget *widget) const
{
    if (element == CE_PushButton || element == CE_PushButtonBevel) {
        const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
        if (button && (button->features & QStyleOptionButton::DefaultButton) && anotherButtonHasKeyboard(widget)) {
            QStyleOptionButton plain = *button;
            plain.features &= ~QStyleOptionButton::DefaultButton;
            QProxyStyle::drawControl(element, &plain, painter, widget);
            return;
        }
    }
    if (element == CE_PushButtonLabel && (option->state & State_On)) {
        if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option)) {
            QStyleOptionButton onFill = *button;
            const QColor text = Contrast::legible(option->palette.color(QPalette::HighlightedText),
                                                  checkedFill(option->palette));
            onFill.palette.setColor(QPalette::ButtonText, text);
            QProxyStyle::drawControl(element, &onFill, painter, widget);
            return;
        }
    }
    if (element == CE_ComboBoxLabel) {
        if (const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option)) {
            // The base style cuts a text wider than the field wherever the field ends, often
            // mid-letter; an ellipsis tells that more of the name is there.
            QStyleOptionComboBox elided = *combo;
            const QRect field = subControlRect(CC_ComboBox, combo, SC_ComboBoxEditField, widget);
            const int iconRoom = combo->currentIcon.isNull() ? 0 : combo->iconSize.width() + 4;
            elided.currentText =
                combo->fontMetrics.elidedText(combo->currentText, Qt::ElideRight, field.width() - iconRoom - 2);
            QProxyStyle::drawControl(element, &elided, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void ControlStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                 const QWidget *widget) const
{
    switch (element) {
    case PE_FrameFocusRect:
        // A push button's focus is its ring (see PE_PanelButtonCommand), not a second frame.
        if (qobject_cast<const QPushButton *>(widget))
            return;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    case PE_IndicatorCheckBox:
        drawCheckBox(option, painter);
        return;
    case PE_FrameLineEdit: {
        const bool focused = option->state & State_HasFocus;
        strokeOutline(painter, option->rect,
                      focused ? option->palette.color(QPalette::Highlight) : outline(option->palette), controlRadius);
        return;
    }
    case PE_PanelButtonCommand: {
        const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
        if (option->state & State_On) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(Qt::NoPen);
            painter->setBrush(checkedFill(option->palette));
            painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), controlRadius, controlRadius);
            painter->restore();
        } else if (button) {
            // The base style tints a default button's face toward the accent, which takes its text
            // below reading contrast on some palettes; the accent outline below marks it instead.
            QStyleOptionButton face = *button;
            face.features &= ~QStyleOptionButton::DefaultButton;
            QProxyStyle::drawPrimitive(element, &face, painter, widget);
        } else {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
        }
        // The button Return presses is outlined in the accent: the one with the keyboard by a ring,
        // else the default one (which drawControl shows as plain while another has the keyboard).
        const bool isDefault = button && (button->features & QStyleOptionButton::DefaultButton);
        const QColor accent = option->palette.color(QPalette::Highlight);
        if (option->state & State_HasFocus) {
            // On the accent fill of a chosen segment the ring takes the colour of its text.
            const QColor ring = (option->state & State_On)
                ? Contrast::legible(option->palette.color(QPalette::HighlightedText), checkedFill(option->palette))
                : accent;
            strokeOutline(painter, option->rect, ring, controlRadius, focusRingWidth);
        }
        else
            strokeOutline(painter, option->rect, isDefault ? accent : outline(option->palette), controlRadius);
        return;
    }
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void ControlStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                      const QWidget *widget) const
{
    if (control == CC_ScrollBar) {
        painter->fillRect(option->rect, option->palette.color(QPalette::Window));
        const QRect handle = subControlRect(control, option, SC_ScrollBarSlider, widget)
                                 .adjusted(scrollHandleInset, scrollHandleInset, -scrollHandleInset, -scrollHandleInset);
        if (!handle.isValid() || !(option->state & State_Enabled))
            return;
        const bool held = (option->state & State_Sunken) && option->activeSubControls.testFlag(SC_ScrollBarSlider);
        const qreal radius = std::min(handle.width(), handle.height()) / 2.0;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(held ? option->palette.color(QPalette::Highlight) : outline(option->palette));
        painter->drawRoundedRect(QRectF(handle), radius, radius);
        painter->restore();
        return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (control != CC_ComboBox)
        return;
    const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option);
    if (!combo || !combo->frame)
        return;
    const bool focused = option->state & State_HasFocus;
    strokeOutline(painter, option->rect,
                  focused ? option->palette.color(QPalette::Highlight) : outline(option->palette), controlRadius);
}

QRect ControlStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
                                   const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar)
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    const QRect whole = bar->rect;
    const bool vertical = bar->orientation == Qt::Vertical;
    const int length = vertical ? whole.height() : whole.width();
    const qint64 range = qint64(bar->maximum) - bar->minimum;
    int handleLength = range > 0 ? int(qint64(bar->pageStep) * length / (range + bar->pageStep)) : length;
    handleLength = std::clamp(handleLength, std::min(scrollHandleMinimum, length), length);
    const int start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - handleLength,
                                              bar->upsideDown);
    const auto along = [&](int from, int size) {
        return vertical ? QRect(whole.x(), whole.y() + from, whole.width(), size)
                        : QRect(whole.x() + from, whole.y(), size, whole.height());
    };
    QRect part;
    switch (subControl) {
    case SC_ScrollBarGroove:
        part = whole;
        break;
    case SC_ScrollBarSlider:
        part = along(start, handleLength);
        break;
    case SC_ScrollBarSubPage:
        part = along(0, start);
        break;
    case SC_ScrollBarAddPage:
        part = along(start + handleLength, length - start - handleLength);
        break;
    default: // no arrows
        return QRect();
    }
    return vertical ? part : visualRect(bar->direction, whole, part);
}

int ControlStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent:
        return scrollBarExtent;
    case PM_ScrollBarSliderMin:
        return scrollHandleMinimum;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QSize ControlStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                     const QWidget *widget) const
{
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
    if (type == CT_PushButton && button && !(button->features & QStyleOptionButton::Flat))
        result.rwidth() += 2 * buttonPadding;
    return result;
}
