#pragma once

#include "UI/Color.h"
#include "UI/Palette.h"
#include "UI/TextStyle.h"

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

// Small pieces the settings sections and banners share: texts in a style and colour, and the
// decorative header tile of the brick palette.
namespace SettingsFrame {

// A plain-text label in a text style, wrapped when `wraps`.
QLabel *text(const QString &content, TextStyle style, QWidget *parent, bool wraps = false);
// Draws the widget's texts in a colour (resolved now: the page rebuilds when the look changes).
void tint(QWidget *widget, const QColor &color);
// A push button named by its text key, showing that key's text.
QPushButton *button(const QString &key, const QString &shown, QWidget *parent);
// A symbol and a text side by side, both in one colour.
QWidget *label(const QString &symbol, const QString &content, const QColor &color, TextStyle style,
               QWidget *parent);

} // namespace SettingsFrame
