#include "Matching/TextBlock.h"

#include <algorithm>
#include <cstring>

namespace TextBlock {

qsizetype find(QStringView text, QStringView needle, qsizetype from)
{
    // One unit is looked for with the vectorised character search, which skips most of the text;
    // a hash over every position costs more for the short needles typed into the palette. The
    // unit is the needle's first one beyond ASCII when it has one (rarer in most libraries than
    // the letters around it), else its first.
    const auto nonAscii = std::find_if(needle.begin(), needle.end(), [](QChar unit) { return unit.unicode() >= 0x80; });
    const qsizetype anchor = nonAscii == needle.end() ? 0 : nonAscii - needle.begin();
    const QChar unit = needle[anchor];
    const qsizetype last = text.size() - needle.size();
    while (from <= last) {
        const qsizetype at = text.indexOf(unit, from + anchor);
        if (at < 0 || at - anchor > last)
            return -1;
        if (text.sliced(at - anchor, needle.size()) == needle)
            return at - anchor;
        from = at - anchor + 1;
    }
    return -1;
}

void splice(QString &all, Starts &starts, qsizetype i, QStringView text, bool inserted)
{
    const size_t at = size_t(i);
    if (inserted)
        starts.insert(starts.begin() + qsizetype(at) + 1, starts[at]);
    const qsizetype begin = starts[at];
    const qsizetype end = starts[at + 1];
    const qsizetype delta = text.size() - (end - begin);
    // Moved in place rather than by replace(), which makes the whole text anew whenever it has to
    // grow: the block is built without room to spare, so the first key typed into any snippet
    // waited for a copy of every text in the block. resize() reallocates instead, which for a
    // text of megabytes the allocator does by moving its pages rather than copying them.
    const qsizetype tail = all.size() - end;
    if (delta > 0)
        all.resize(all.size() + delta);
    QChar *units = all.data();
    std::memmove(units + end + delta, units + end, size_t(tail) * sizeof(QChar));
    std::copy(text.cbegin(), text.cend(), units + begin);
    if (delta < 0)
        all.truncate(all.size() + delta);
    for (size_t next = at + 1; next < starts.size(); ++next)
        starts[next] = quint32(starts[next] + delta);
}

void unsplice(QString &all, Starts &starts, qsizetype i)
{
    const size_t at = size_t(i);
    const qsizetype length = starts[at + 1] - starts[at];
    all.remove(starts[at], length);
    starts.erase(starts.begin() + qsizetype(at) + 1);
    for (size_t next = at + 1; next < starts.size(); ++next)
        starts[next] = quint32(starts[next] - length);
}

} // namespace TextBlock
