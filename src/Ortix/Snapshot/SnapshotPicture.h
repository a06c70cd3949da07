#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

class QWidget;

// The images of a snapshot run.
namespace SnapshotPicture {

// The widget as drawn now, at its own size times the screen's pixel ratio, with the corners
// outside a rounded rectangle of `cornerRadius` (logical pixels) left transparent.
QImage picture(QWidget *widget, std::optional<qreal> cornerRadius);

// The three tray icons (normal, paused, warning) side by side on a light row and on a dark row,
// each drawn as the tray draws it for a panel of the row's shade: 408 x 176 pixels, drawn at four
// times the icons' size.
QImage trayIcons();

// The image as PNG; empty when it cannot be encoded.
QByteArray png(const QImage &image);

} // namespace SnapshotPicture
