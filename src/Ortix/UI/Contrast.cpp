#include "UI/Contrast.h"

#include <cmath>

namespace Contrast {

namespace {

constexpr int mixSteps = 40;

qreal linear(qreal channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

qreal luminance(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

} // namespace

QColor mixed(const QColor &from, const QColor &to, qreal share)
{
    const auto channel = [share](int a, int b) { return qRound(a + (b - a) * share); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue()));
}

qreal ratio(const QColor &a, const QColor &b)
{
    const qreal la = luminance(a);
    const qreal lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor reaching(const QColor &color, const QColor &toward, const QColor &background, qreal minimum)
{
    for (int step = 0; step <= mixSteps; ++step) {
        const QColor candidate = mixed(color, toward, qreal(step) / mixSteps);
        if (ratio(candidate, background) >= minimum)
            return candidate;
    }
    return toward;
}

QColor legible(const QColor &color, const QColor &background, qreal minimum)
{
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    const QColor toward = ratio(black, background) >= ratio(white, background) ? black : white;
    return reaching(color, toward, background, minimum);
}

} // namespace Contrast
