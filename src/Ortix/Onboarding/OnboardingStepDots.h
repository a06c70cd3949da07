#pragma once

#include <QWidget>

class AppearanceSettings;

// The footer's step dots: one 9 x 9 circle per step, 6 apart, outlined in the palette's ink and
// filled for the step on show.
class OnboardingStepDots : public QWidget
{
    Q_OBJECT

public:
    static constexpr int dotSize = 9;
    static constexpr int spacing = 6;

    OnboardingStepDots(const AppearanceSettings &appearance, int count, QWidget *parent = nullptr);

    int current() const { return m_current; }
    void setCurrent(int current);

    // The dot of step `index`, in the widget's coordinates.
    QRectF dotRect(int index) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const AppearanceSettings &m_appearance;
    int m_count;
    int m_current = 0;
};
