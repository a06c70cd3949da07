#include "Desktop/ApplicationActivation.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

namespace ApplicationActivation {

QList<QWidget *> openWindows()
{
    QList<QWidget *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = widget->windowType();
        // A window the window manager does not manage (the one Qt embeds in a tray, for one) has
        // no frame, no task-bar entry and cannot be brought forward.
        const bool managed = !widget->windowFlags().testFlag(Qt::BypassWindowManagerHint);
        if (widget->isVisible() && managed && (type == Qt::Window || type == Qt::Dialog))
            windows.append(widget);
    }
    std::sort(windows.begin(), windows.end(), [](const QWidget *a, const QWidget *b) {
        return QString::localeAwareCompare(a->windowTitle(), b->windowTitle()) < 0;
    });
    return windows;
}

void activate()
{
    QWidget *window = QApplication::activeWindow();
    if (!window) {
        const QList<QWidget *> windows = openWindows();
        if (!windows.isEmpty())
            window = windows.last();
    }
    if (window)
        present(window);
}

void present(QWidget *window)
{
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
}

} // namespace ApplicationActivation
