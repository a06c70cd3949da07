#include "UI/InkSwitch.h"

#include "UI/Contrast.h"
#include "UI/PaletteEnvironment.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {

constexpr qreal knobWidth = 22;
constexpr qreal knobHeight = 12;
constexpr qreal knobPadding = 2;
constexpr qreal onMarkWidth = 1.5;
constexpr qreal onMarkHeight = 6;
// The on-mark sits this far left of the trailing edge, in the free part of the track.
constexpr qreal onMarkFromTrailing = 27;
constexpr qreal capsuleTrackRadius = 8;
constexpr qreal plainKnobRadius = 6;
constexpr qreal offTrackOpacity = 0.35;
constexpr qreal knobShadowOpacity = 0.25;
constexpr qreal knobShadowOffset = 0.5;

QColor mix(const QColor &from, const QColor &to, qreal t)
{
    const auto channel = [t](float a, float b) { return a + (b - a) * float(t); };
    return QColor::fromRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
                            channel(from.blueF(), to.blueF()), channel(from.alphaF(), to.alphaF()));
}

class InkSwitchAccessible final : public QAccessibleWidget
{
public:
    explicit InkSwitchAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::Button)
    {
    }

    InkSwitch *button() const { return static_cast<InkSwitch *>(widget()); }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = button()->isChecked();
        return s;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return button()->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return button()->text();
        return QAccessibleWidget::text(t);
    }

    // The switch is one element: whatever it may hold is not offered on its own.
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QStringList actionNames() const override
    {
        return {QAccessibleActionInterface::pressAction(),
                QAccessibleActionInterface::toggleAction()};
    }

    void doAction(const QString &action) override
    {
        if (action == pressAction() || action == toggleAction())
            button()->click();
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

QAccessibleInterface *inkSwitchAccessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("InkSwitch") && object && object->isWidgetType())
        return new InkSwitchAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

InkSwitch::InkSwitch(QWidget *parent)
    : QAbstractButton(parent)
    , m_slide(new QVariantAnimation(this))
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(inkSwitchAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    setCheckable(true);
    setFixedSize(switchWidth, switchHeight);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);

    // Ease in and out as the platform's standard curve: a cubic Bezier through (0.42, 0) and
    // (0.58, 1).
    QEasingCurve easeInOut(QEasingCurve::BezierSpline);
    easeInOut.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    m_slide->setDuration(animationMs);
    m_slide->setEasingCurve(easeInOut);
    connect(m_slide, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setKnobPosition(value.toReal()); });
}

QSize InkSwitch::sizeHint() const
{
    return QSize(switchWidth, switchHeight);
}

Palette InkSwitch::drawingPalette() const
{
    return PaletteEnvironment::paletteFor(this);
}

void InkSwitch::nextCheckState()
{
    QAbstractButton::nextCheckState();
    m_slide->stop();
    m_slide->setStartValue(m_knobPosition);
    m_slide->setEndValue(isChecked() ? 1.0 : 0.0);
    m_slide->start();
    announceValue();
}

void InkSwitch::checkStateSet()
{
    m_slide->stop();
    setKnobPosition(isChecked() ? 1.0 : 0.0);
    announceValue();
}

void InkSwitch::announceValue()
{
    QAccessibleValueChangeEvent event(this, isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    QAccessible::updateAccessibility(&event);
}

void InkSwitch::setKnobPosition(qreal position)
{
    if (qFuzzyCompare(m_knobPosition, position))
        return;
    m_knobPosition = position;
    update();
    Q_EMIT knobPositionChanged(position);
}

void InkSwitch::paintEvent(QPaintEvent *)
{
    const Palette p = drawingPalette();
    const bool brick = p.id == PaletteID::brick;
    const qreal t = m_knobPosition;

    // The subdued colour laid faintly over the window, then taken toward the subdued colour just
    // far enough that the track of a switch that is off still shows where the control is, on
    // whichever of the palette's surfaces the switch sits.
    const QColor behind = palette().color(QPalette::Window);
    const QColor muted = p.muted.resolved();
    QColor offTrack = Contrast::mixed(behind, muted, offTrackOpacity);
    for (const QColor &surface : {behind, p.window.resolved(), p.sidebar.resolved(), p.field.resolved()})
        offTrack = Contrast::reaching(offTrack, muted, surface, Contrast::controlMinimum);
    const QColor onTrack = (p.switchColor ? *p.switchColor : p.ink).resolved();
    const QColor onKnob = (p.switchKnobColor ? *p.switchKnobColor : p.onInk).resolved();
    const QColor offKnob = Qt::white;

    const qreal trackRadius = brick ? p.smallRadius : capsuleTrackRadius;
    const qreal knobRadius = brick ? qMax<qreal>(1, p.smallRadius - 1) : plainKnobRadius;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (!isEnabled())
        painter.setOpacity(0.5);

    const QRectF track(0, 0, switchWidth, switchHeight);
    painter.setBrush(mix(offTrack, onTrack, t));
    painter.drawRoundedRect(track, trackRadius, trackRadius);

    if (t > 0) {
        QColor mark = onKnob;
        mark.setAlphaF(mark.alphaF() * t);
        painter.setBrush(mark);
        painter.drawRect(QRectF(switchWidth - onMarkWidth - onMarkFromTrailing,
                                (switchHeight - onMarkHeight) / 2, onMarkWidth, onMarkHeight));
    }

    const qreal travel = switchWidth - (knobWidth + 2 * knobPadding);
    const QRectF knob(knobPadding + travel * t, knobPadding, knobWidth, knobHeight);
    QColor shadow = Qt::black;
    shadow.setAlphaF(knobShadowOpacity);
    painter.setBrush(shadow);
    painter.drawRoundedRect(knob.translated(0, knobShadowOffset), knobRadius, knobRadius);
    painter.setBrush(mix(offKnob, onKnob, t));
    painter.drawRoundedRect(knob, knobRadius, knobRadius);

    if (hasFocus()) {
        QColor ring = p.ink.resolved();
        ring.setAlphaF(0.5);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(ring, 1.5));
        painter.drawRoundedRect(track.adjusted(0.75, 0.75, -0.75, -0.75), trackRadius, trackRadius);
    }
}
