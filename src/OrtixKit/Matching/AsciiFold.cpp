#include "Matching/AsciiFold.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char16_t caseBit = 0x20;

bool isCapital(char16_t unit)
{
    return unit >= u'A' && unit <= u'Z';
}

char16_t lowerUnit(char16_t unit)
{
    return isCapital(unit) ? char16_t(unit | caseBit) : unit;
}

// The first unit in [from, end) that equals `unit` once OR-ed with `bits`, or `end`. With the case
// bit for a small ASCII letter this finds the letter in either case in one comparison, the
// capitals differing from the small letters in that bit alone. The units from `start` on may be
// read: the last few are compared in one step with some before them instead of one by one.
const char16_t *findUnit(const char16_t *start, const char16_t *from, const char16_t *end, char16_t unit,
                         char16_t bits)
{
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi16(short(unit));
    const __m128i mask = _mm_set1_epi16(short(bits));
    const auto hitsIn = [&](const char16_t *at) {
        const __m128i units = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(at)), mask);
        return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(units, wanted)));
    };
    for (; end - from >= 16; from += 16) {
        if (const unsigned hits = hitsIn(from) | (hitsIn(from + 8) << 16))
            return from + std::countr_zero(hits) / 2;
    }
    for (; end - from >= 8; from += 8) {
        if (const unsigned hits = hitsIn(from))
            return from + std::countr_zero(hits) / 2;
    }
    if (from < end && end - start >= 8) {
        const char16_t *last = end - 8;
        const unsigned hits = hitsIn(last) & (0xFFFFu << (2 * (from - last)));
        return hits ? last + std::countr_zero(hits) / 2 : end;
    }
#else
    Q_UNUSED(start);
#endif
    for (; from < end; ++from) {
        if (char16_t(*from | bits) == unit)
            return from;
    }
    return end;
}

} // namespace

namespace AsciiFold {

bool isAsciiLowering(QStringView text, QStringView folded)
{
    if (text.size() != folded.size())
        return false;
    const char16_t *units = QStringView(text).utf16();
    const char16_t *foldedUnits = folded.utf16();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (lowerUnit(units[i]) != foldedUnits[i])
            return false;
    }
    return true;
}

QString lowered(const QString &text)
{
    const char16_t *units = QStringView(text).utf16();
    if (std::none_of(units, units + text.size(), isCapital))
        return text;
    QString out = text;
    for (QChar &unit : out)
        unit = QChar(lowerUnit(unit.unicode()));
    return out;
}

Finder::Finder(QStringView needle)
    : m_needle(needle)
{
    if (needle.isEmpty())
        return;
    // As in the search of the folded copies: the needle's first unit beyond ASCII, rarer in most
    // texts than the letters around it, else its first unit.
    const char16_t *wanted = needle.utf16();
    const auto nonAscii = std::find_if(wanted, wanted + needle.size(), [](char16_t unit) { return unit >= 0x80; });
    m_anchor = nonAscii == wanted + needle.size() ? 0 : nonAscii - wanted;
    m_unit = wanted[m_anchor];
    m_bits = m_unit >= u'a' && m_unit <= u'z' ? caseBit : 0;
}

qsizetype Finder::indexIn(QStringView text, qsizetype from) const
{
    if (m_needle.isEmpty())
        return from <= text.size() ? from : -1;
    const char16_t *wanted = m_needle.utf16();
    const char16_t *units = text.utf16();
    const qsizetype last = text.size() - m_needle.size();
    const char16_t *end = units + last + m_anchor + 1;
    while (from <= last) {
        const char16_t *hit = findUnit(units, units + from + m_anchor, end, m_unit, m_bits);
        if (hit == end)
            return -1;
        const qsizetype at = hit - units - m_anchor;
        if (std::equal(wanted, wanted + m_needle.size(), units + at,
                       [](char16_t want, char16_t have) { return want == lowerUnit(have); }))
            return at;
        from = at + 1;
    }
    return -1;
}

} // namespace AsciiFold
