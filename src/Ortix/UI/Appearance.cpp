#include "UI/Appearance.h"

#include "UI/ApplicationAppearance.h"

namespace Appearance {

std::optional<AppearanceName> effective()
{
    const ApplicationAppearance *application = ApplicationAppearance::instance();
    if (!application)
        return std::nullopt;
    return application->isDark() ? AppearanceName::dark : AppearanceName::light;
}

bool isDark()
{
    return effective() == AppearanceName::dark;
}

namespace {

struct Roles
{
    QRgb window, windowText, base, alternateBase, text, button, buttonText, brightText;
    QRgb light, midlight, mid, dark, shadow;
    QRgb highlight, highlightedText, link, linkVisited, placeholder, toolTipBase, toolTipText;
    QRgb disabledText;
};

constexpr Roles lightRoles{
    0xECECEC, 0x1D1D1F, 0xFFFFFF, 0xF5F5F5, 0x1D1D1F, 0xF6F6F6, 0x1D1D1F, 0xFFFFFF,
    0xFFFFFF, 0xF4F4F4, 0xB8B8B8, 0x8E8E8E, 0x5C5C5C,
    0x0A64D6, 0xFFFFFF, 0x0A64D6, 0x6A3FB8, 0x68686D, 0xFFFFF0, 0x1D1D1F,
    0xA0A0A5};

constexpr Roles darkRoles{
    0x232325, 0xEDEDEF, 0x1C1C1E, 0x2A2A2C, 0xEDEDEF, 0x3A3A3C, 0xEDEDEF, 0xFFFFFF,
    0x4A4A4C, 0x404042, 0x2C2C2E, 0x161618, 0x000000,
    0x2E72D6, 0xFFFFFF, 0x5AA0F5, 0xB79AF0, 0xAEAEB3, 0x2C2C2E, 0xEDEDEF,
    0x6C6C70};

QPalette build(const Roles &r)
{
    QPalette palette;
    const auto set = [&palette](QPalette::ColorRole role, QRgb rgb) {
        palette.setColor(QPalette::All, role, QColor::fromRgb(rgb));
    };
    set(QPalette::Window, r.window);
    set(QPalette::WindowText, r.windowText);
    set(QPalette::Base, r.base);
    set(QPalette::AlternateBase, r.alternateBase);
    set(QPalette::Text, r.text);
    set(QPalette::Button, r.button);
    set(QPalette::ButtonText, r.buttonText);
    set(QPalette::BrightText, r.brightText);
    set(QPalette::Light, r.light);
    set(QPalette::Midlight, r.midlight);
    set(QPalette::Mid, r.mid);
    set(QPalette::Dark, r.dark);
    set(QPalette::Shadow, r.shadow);
    set(QPalette::Highlight, r.highlight);
    set(QPalette::HighlightedText, r.highlightedText);
    set(QPalette::Link, r.link);
    set(QPalette::LinkVisited, r.linkVisited);
    set(QPalette::PlaceholderText, r.placeholder);
    set(QPalette::ToolTipBase, r.toolTipBase);
    set(QPalette::ToolTipText, r.toolTipText);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor::fromRgb(r.disabledText));
    return palette;
}

} // namespace

QPalette standardPalette(AppearanceName name)
{
    return build(name == AppearanceName::dark ? darkRoles : lightRoles);
}

} // namespace Appearance
