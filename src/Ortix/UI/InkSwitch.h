#pragma once

#include "UI/Palette.h"

#include <QAbstractButton>

class QVariantAnimation;

// The program's on/off switch: a 36 by 16 track with a sliding knob, drawn in the colours of
// the palette its window applies (see View::palette). The whole 36 by 16 rectangle takes the
// click; a click flips the state while the knob slides over 0.15 s, and the colours follow the
// knob. A state set from code shows at once. For assistive technology it is one button whose
// value is "1" when on and "0" when off.
class InkSwitch final : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(qreal knobPosition READ knobPosition NOTIFY knobPositionChanged)

public:
    static constexpr int switchWidth = 36;
    static constexpr int switchHeight = 16;
    static constexpr int animationMs = 150;

    explicit InkSwitch(QWidget *parent = nullptr);

    QSize sizeHint() const override;

    // 0 at the leading end (off), 1 at the trailing end (on); in between while sliding.
    qreal knobPosition() const { return m_knobPosition; }

    // The palette this switch draws with now.
    Palette drawingPalette() const;

Q_SIGNALS:
    void knobPositionChanged(qreal position);

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override;
    void checkStateSet() override;

private:
    void setKnobPosition(qreal position);
    void announceValue();

    qreal m_knobPosition = 0;
    QVariantAnimation *m_slide;
};
