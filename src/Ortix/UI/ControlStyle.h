#pragma once

#include <QProxyStyle>

class QWidget;
struct Palette;

// The standard controls of the program's panels (fields, pop-up buttons, push buttons, check
// boxes, scroll bars), drawn by the application's style but outlined so that each one stands out from its
// window by 3:1 at least, in the light look and the dark: the base style's outlines are a shade of
// the window colour and all but vanish in the dark look. The outline starts from the widget
// palette's Mid colour and moves toward the text colour only as far as it must, so a window that
// takes its colours from a palette keeps them.
class ControlStyle final : public QProxyStyle
{
    Q_OBJECT

public:
    // The one instance, owned by the application.
    static ControlStyle *instance();

    // Draws `root` and every widget inside it (as it is now) in this style.
    static void apply(QWidget *root);

    // `roles` with the surfaces the controls read taken from `palette`, for controls standing on
    // `surface`: their window and the inside of their fields are that surface, buttons and pop-ups
    // the palette's field colour, and their outline starts from its line colour.
    static QPalette surfaced(QPalette roles, const Palette &palette, const QColor &surface);

    // The outline of a control on a window drawn in `palette`.
    static QColor outline(const QPalette &palette);
    // The fill of a checked button among unchecked ones drawn in `palette`.
    static QColor checkedFill(const QPalette &palette);

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    // A checked push button (the chosen segment of a segmented control) is filled with the
    // accent, standing out from the unchosen ones by 3:1, and its text reads on that fill.
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    // Scroll bars are a thin handle in the outline colour, without arrows or trough.
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
                         const QWidget *widget = nullptr) const override;
    // Push buttons keep some room between their text and their outline.
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;

private:
    explicit ControlStyle(QStyle *base);
};
