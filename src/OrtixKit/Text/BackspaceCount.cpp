#include "Text/BackspaceCount.h"

#include "Text/Text.h"

#include <unicode/uchar.h>

namespace BackspaceCount {
namespace {

qsizetype codePoints(const QString &text)
{
    return text.toUcs4().size();
}

// GTK deletes a whole character when it starts with a letter of these scripts or an emoji, and
// otherwise the last code point of its decomposed form (the text layout's "backspace deletes
// character").
bool gtkDeletesWhole(char32_t base)
{
    const auto in = [base](char32_t first, char32_t last) { return base >= first && base <= last; };
    return in(0x0000, 0x02AF) || in(0x1E00, 0x1EFF)    // Latin
        || in(0x0370, 0x03FF) || in(0x1F00, 0x1FFF)    // Greek
        || in(0x0400, 0x052F)                          // Cyrillic
        || in(0x3040, 0x30FF)                          // Kana
        || in(0xAC00, 0xD7A3)                          // Hangul syllables
        || u_hasBinaryProperty(UChar32(base), UCHAR_EMOJI);
}

} // namespace

int of(const QString &text, Unit unit)
{
    if (unit == Unit::codePoint)
        return int(codePoints(text));
    qsizetype count = 0;
    for (const QString &character : Text::graphemes(text)) {
        const QList<uint> points = character.toUcs4();
        if (points.isEmpty())
            continue;
        count += gtkDeletesWhole(points.first()) ? 1 : codePoints(character.normalized(QString::NormalizationForm_D));
    }
    return int(count);
}

} // namespace BackspaceCount
