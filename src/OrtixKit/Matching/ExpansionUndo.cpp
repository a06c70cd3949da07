#include "Matching/ExpansionUndo.h"

#include "Text/Text.h"

namespace ExpansionUndo {

std::optional<Plan> plan(const QString &inserted, const QString &typed, const QString &terminator,
                         int cursorOffsetFromEnd, const QStringList &trailingKeys, bool fromPhysicalLayout)
{
    if (typed.isEmpty() || inserted.isEmpty() || cursorOffsetFromEnd != 0 || !trailingKeys.isEmpty()
        || fromPhysicalLayout)
        return std::nullopt;
    const qsizetype length = Text::length(inserted);
    if (length > maxUndoLength)
        return std::nullopt;
    return Plan{static_cast<int>(length) - 1, typed + terminator};
}

} // namespace ExpansionUndo
