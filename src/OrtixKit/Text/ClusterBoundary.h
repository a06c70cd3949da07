#pragma once

#include <QStringView>

namespace Text {

// True when a cluster boundary lies before text[i] whatever surrounds it: between two ASCII
// characters there always is one, but for CR LF (no ASCII character extends, joins or prepends).
// Only the stretches between such boundaries need the break rules, and since each starts and ends
// next to an ASCII character, no rule looks across its ends.
inline bool isSureBoundary(QStringView text, qsizetype i)
{
    const char16_t before = text[i - 1].unicode();
    const char16_t after = text[i].unicode();
    return before < 0x80 && after < 0x80 && !(before == u'\r' && after == u'\n');
}

} // namespace Text
