#include "Placeholders/RenderResult.h"

bool RenderResult::hasInlineKeys() const
{
    qsizetype lastText = -1;
    for (qsizetype i = segments.size() - 1; i >= 0 && lastText < 0; --i) {
        if (const auto *run = segments[i].as<RenderSegment::Text>(); run && !run->text.isEmpty())
            lastText = i;
    }
    for (qsizetype i = 0; i < lastText; ++i) {
        if (segments[i].is<RenderSegment::Key>())
            return true;
    }
    return false;
}
