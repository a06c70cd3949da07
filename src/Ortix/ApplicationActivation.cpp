#include "ApplicationActivation.h"

#include <QApplication>
#include <QWidget>

namespace ApplicationActivation {

namespace {

// Windows a user can bring forward: not menus, tooltips or other transient popups.
bool isDocumentWindow(const QWidget *widget)
{
    const Qt::WindowType type = widget->windowType();
    return widget->isWindow() && widget->isVisible() && (type == Qt::Window || type == Qt::Dialog);
}

} // namespace

void activate()
{
    QWidget *window = QApplication::activeWindow();
    if (!window) {
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
            if (isDocumentWindow(*it)) {
                window = *it;
                break;
            }
        }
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
