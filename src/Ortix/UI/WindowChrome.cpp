#include "UI/WindowChrome.h"

#include <QWidget>

namespace WindowChrome {

void applyEmptyToolbar(QWidget *window, const QString &identifier)
{
    if (!window)
        return;
    window->setObjectName(identifier);
    window->setProperty(fullSizeContentProperty, true);
}

} // namespace WindowChrome
