#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// How big a new window can be on the screen it opens on.
namespace WindowFit {

// What the window manager's title bar and borders add around `window`: the real frame once the
// window has one, the style's measure of a title bar and a border before.
QMargins decoration(const QWidget *window);

// `wanted`, made smaller where `available` (the screen without its panels) cannot hold it with
// `decoration` around it, and never smaller than `minimum`.
QSize fitted(QSize wanted, QSize minimum, const QRect &available, const QMargins &decoration);

} // namespace WindowFit
