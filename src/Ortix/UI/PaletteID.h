#pragma once

#include <QList>
#include <QString>

#include <optional>

// The five palettes a device can draw its windows with.
enum class PaletteID { calamaio, blackAndWhite, watercolour, petalo, brick };

namespace PaletteIDs {

// Every palette in the order the appearance settings list them.
QList<PaletteID> allCases();

// The stored form; it is also the palette's identity.
QString rawValue(PaletteID id);

// Exact, case-sensitive: "BRICK" names no palette.
std::optional<PaletteID> fromRawValue(const QString &raw);

} // namespace PaletteIDs
