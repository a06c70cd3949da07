#include "Panels/QuickAddPanel.h"

#include "Panels/QuickAddWindow.h"

#include <QPointer>

namespace QuickAddPanel {

namespace {

QPointer<QuickAddWindow> &presented()
{
    static QPointer<QuickAddWindow> window;
    return window;
}

} // namespace

QWidget *present(const QString &text, Store &store, const LocalizationManager &loc, const AppearanceSettings &appearance,
                 std::function<void(const Snippet &snippet)> onAdded, const PanelActivation &activation)
{
    if (presented())
        presented()->close();
    auto *window = new QuickAddWindow(store, loc, appearance, text, std::move(onAdded), activation);
    presented() = window;
    window->present();
    return window;
}

QWidget *window()
{
    QuickAddWindow *window = presented().data();
    return window && window->isVisible() ? window : nullptr;
}

void setNotice(const QString &text)
{
    if (QuickAddWindow *window = presented().data())
        window->setNotice(text);
}

} // namespace QuickAddPanel
