#include "UI/Color.h"

namespace {

constexpr quint32 rgbMask = 0xFFFFFF;
constexpr quint32 standardWhite = 0xFFFFFF;

} // namespace

Color::Color(quint32 light, quint32 dark)
    : m_light(light & rgbMask)
    , m_dark(dark & rgbMask)
{
}

Color Color::dynamic(quint32 light, quint32 dark)
{
    return Color(light, dark);
}

Color Color::fixed(quint32 rgb)
{
    return Color(rgb, rgb);
}

Color Color::white()
{
    return fixed(standardWhite);
}

QColor Color::resolved() const
{
    return resolved(Appearance::effective());
}

QColor Color::resolved(std::optional<AppearanceName> drawing) const
{
    return QColor::fromRgb(drawing == AppearanceName::dark ? m_dark : m_light);
}
