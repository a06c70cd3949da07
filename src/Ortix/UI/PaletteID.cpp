#include "UI/PaletteID.h"

namespace PaletteIDs {

QList<PaletteID> allCases()
{
    return {PaletteID::calamaio, PaletteID::blackAndWhite, PaletteID::watercolour,
            PaletteID::petalo, PaletteID::brick};
}

QString rawValue(PaletteID id)
{
    switch (id) {
    case PaletteID::calamaio:
        return QStringLiteral("calamaio");
    case PaletteID::blackAndWhite:
        return QStringLiteral("blackAndWhite");
    case PaletteID::watercolour:
        return QStringLiteral("watercolour");
    case PaletteID::petalo:
        return QStringLiteral("petalo");
    case PaletteID::brick:
        return QStringLiteral("brick");
    }
    return QStringLiteral("calamaio");
}

std::optional<PaletteID> fromRawValue(const QString &raw)
{
    for (PaletteID id : allCases()) {
        if (rawValue(id) == raw)
            return id;
    }
    return std::nullopt;
}

} // namespace PaletteIDs
