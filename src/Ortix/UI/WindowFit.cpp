#include "UI/WindowFit.h"

#include <QStyle>
#include <QWidget>
#include <QWindow>

namespace WindowFit {

QMargins decoration(const QWidget *window)
{
    if (const QWindow *handle = window->windowHandle(); handle && !handle->frameMargins().isNull())
        return handle->frameMargins();
    const QStyle *style = window->style();
    const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
    const int title = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    return {border, title + border, border, border};
}

QSize fitted(QSize wanted, QSize minimum, const QRect &available, const QMargins &decoration)
{
    const QSize room = available.size().shrunkBy(decoration);
    return wanted.boundedTo(room).expandedTo(minimum);
}

} // namespace WindowFit
