#pragma once

#include "UI/Palette.h"

#include <QObject>

class QWidget;

// The palette a window's root hands down to everything inside it, the way tint, toggle style
// and font design reach every view of a window. It lives as a child of the root widget; custom
// painted pieces (switches, boxes) look it up at each drawing, and the tint it bakes into the
// root's widget palette is baked again whenever the application's look changes.
class PaletteEnvironment final : public QObject
{
    Q_OBJECT

public:
    // The root's environment, made on first use.
    static PaletteEnvironment *of(QWidget *root);

    // The palette of the nearest root around `widget` (itself included); calamaio when none
    // applies one.
    static Palette paletteFor(const QWidget *widget);

    // The environment of the nearest root around `widget` (itself included), or null.
    static const PaletteEnvironment *around(const QWidget *widget);

    // The accent `widget` is drawn with, read at draw time: its window's palette ink where the
    // window has a palette, else the widget palette's highlight. One window, one accent, even
    // in a view whose widget palette a style sheet fixed before the window took its palette.
    static QColor accent(const QWidget *widget);
    // `roles` with the selection colours (highlight and the text on it) set to that accent.
    static QPalette withAccent(QPalette roles, const QWidget *widget);

    const Palette &palette() const { return m_palette; }
    void setPalette(const Palette &palette);

private:
    explicit PaletteEnvironment(QWidget *root);
    void applyToRoot();

    QWidget *m_root;
    Palette m_palette;
};
