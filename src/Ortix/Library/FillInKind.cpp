#include "Library/FillInKind.h"

namespace FillInKinds {

QString rawValue(FillInKind kind)
{
    switch (kind) {
    case FillInKind::area:
        return QStringLiteral("area");
    case FillInKind::popup:
        return QStringLiteral("popup");
    case FillInKind::part:
        return QStringLiteral("part");
    case FillInKind::text:
        break;
    }
    return QStringLiteral("text");
}

} // namespace FillInKinds
