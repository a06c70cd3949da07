#pragma once

#include "Placeholders/FillField.h"
#include "Placeholders/MacroParser.h"
#include "Panels/PanelActivation.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class LocalizationManager;
class QWidget;

// The floating panel in which the user completes a snippet's fill-in fields before it is typed.
namespace FillInPanel {

// The values by field id after Insert; nothing after Cancel, Escape or any other close.
using Completion = std::function<void(const std::optional<MacroParser::FillValues> &values)>;

// The window's name, which marks its chrome for the theme's style sheet.
inline constexpr char toolbarIdentifier[] = "ortixapp.fillInToolbar";

// Opens the panel on top of every window and gives it the keyboard. An empty title shows the
// text of "fillin.title". The completion runs exactly once, on the main thread, however the
// panel ends; the panel closes first and deletes itself afterwards, so hold it in a QPointer.
// A panel deleted while open reports nothing, from the event loop after it is gone.
QWidget *present(const QString &title, const QList<FillField> &fields, const LocalizationManager &loc,
                 Completion completion, const PanelActivation &activation = {});

} // namespace FillInPanel
