#pragma once

#include <QString>

// The four kinds of fill-in field the editor's insert bar offers, each with its form.
enum class FillInKind { text, area, popup, part };

namespace FillInKinds {

// "text", "area", "popup", "part".
QString rawValue(FillInKind kind);

} // namespace FillInKinds
