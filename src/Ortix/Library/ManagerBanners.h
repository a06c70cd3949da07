#pragma once

#include <QWidget>

class AppearanceSettings;

// The background of the pause banner: 6 px stripes every 14 px rising at 45 degrees, in the
// palette's field colour, across the whole banner.
class Hatch final : public QWidget
{
public:
    static constexpr qreal stripeWidth = 6;
    static constexpr qreal stripeStep = 14;

    Hatch(const AppearanceSettings &appearance, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const AppearanceSettings &m_appearance;
};

// A one-pixel rule in the palette's line colour.
class PaletteDivider final : public QWidget
{
public:
    PaletteDivider(const AppearanceSettings &appearance, Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const AppearanceSettings &m_appearance;
};
