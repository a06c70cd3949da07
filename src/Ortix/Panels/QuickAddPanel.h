#pragma once

#include "Panels/PanelActivation.h"
#include "Model/Snippet.h"

#include <QString>

#include <functional>

class AppearanceSettings;
class LocalizationManager;
class QWidget;
class Store;

// Quick add's floating window: the quick-add form under a title strip with a close button, on
// top of every window. At most one is on screen: presenting another closes the one before.
namespace QuickAddPanel {

// The window's name, which marks its chrome for the theme's style sheet.
inline constexpr char toolbarIdentifier[] = "ortixapp.quickAddToolbar";

// Opens the form with `text` as the new snippet's content and gives it the keyboard. `onAdded`
// hears of each snippet added. The window deletes itself once closed.
QWidget *present(const QString &text, Store &store, const LocalizationManager &loc, const AppearanceSettings &appearance,
                 std::function<void(const Snippet &snippet)> onAdded, const PanelActivation &activation = {});

// The window presented last while it is open; null otherwise.
QWidget *window();

// Shows `text` over the content of the panel presented last (see QuickAddView::setNotice).
void setNotice(const QString &text);

} // namespace QuickAddPanel
