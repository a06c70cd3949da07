#include "Expansion/InjectionPauses.h"

#include <algorithm>
#include <cmath>

InjectionPauses InjectionPauses::scaled(double factor) const
{
    const auto scale = [factor](milliseconds pause) {
        return milliseconds(std::llround(double(pause.count()) * factor));
    };
    InjectionPauses result;
    result.start = scale(start);
    result.beforeQuiescenceCheck = scale(beforeQuiescenceCheck);
    result.afterDelete = scale(afterDelete);
    result.afterErasing = scale(afterErasing);
    result.afterClipboardWrite = scale(afterClipboardWrite);
    result.aroundPasteKey = scale(aroundPasteKey);
    result.afterTextSegment = scale(afterTextSegment);
    result.afterKeySegment = scale(afterKeySegment);
    result.beforeCursorMoves = scale(beforeCursorMoves);
    result.afterLeftArrow = scale(afterLeftArrow);
    result.beforeTrailingKey = scale(beforeTrailingKey);
    result.afterModifierKey = scale(afterModifierKey);
    result.minimumRestoreDelay = scale(minimumRestoreDelay);
    result.maximumRestoreDelay = scale(maximumRestoreDelay);
    result.heldModifiersLimit = scale(heldModifiersLimit);
    result.fetchLimit = scale(fetchLimit);
    result.stalledTargetLimit = scale(stalledTargetLimit);
    result.fetchPoll = std::max(milliseconds(1), scale(fetchPoll));
    return result;
}

InjectionPauses::milliseconds InjectionPauses::operator[](InjectionPlan::Pause pause) const
{
    switch (pause) {
    case InjectionPlan::Pause::none:
        break;
    case InjectionPlan::Pause::afterErasing:
        return afterErasing;
    case InjectionPlan::Pause::afterTextSegment:
        return afterTextSegment;
    case InjectionPlan::Pause::afterKeySegment:
        return afterKeySegment;
    case InjectionPlan::Pause::beforeCursorMoves:
        return beforeCursorMoves;
    case InjectionPlan::Pause::beforeTrailingKey:
        return beforeTrailingKey;
    }
    return milliseconds(0);
}
