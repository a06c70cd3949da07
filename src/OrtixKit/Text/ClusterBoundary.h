#pragma once

#include <QStringView>

namespace Text {

// True when a cluster boundary lies before text[i] whatever surrounds it: between two characters
// below U+0300 (ASCII, Latin-1 and the Latin extensions) there always is one, but for CR LF. None
// of them extends, joins, prepends or pairs: the first combining mark is U+0300. Only the
// stretches between such boundaries need the break rules, and since each starts and ends next to
// such a character, no rule looks across its ends. Accented European text thus costs a
// comparison per character, not a run of the break rules per word.
constexpr char16_t firstCombiningMark = 0x0300;

inline bool isSureBoundary(QStringView text, qsizetype i)
{
    const char16_t before = text[i - 1].unicode();
    const char16_t after = text[i].unicode();
    return before < firstCombiningMark && after < firstCombiningMark && !(before == u'\r' && after == u'\n');
}

// True when every code unit of `text` is a cluster of its own, by the rule above.
inline bool isOneUnitPerCluster(QStringView text)
{
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (!isSureBoundary(text, i))
            return false;
    }
    return true;
}

} // namespace Text
