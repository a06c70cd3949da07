#include "Text/Text.h"

#include "Text/ClusterBoundary.h"

#include <algorithm>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

namespace {

icu::UnicodeString alias(const QString &text)
{
    // Read-only alias of the QString's UTF-16 buffer: no copy for ICU calls that only read.
    return icu::UnicodeString(false, reinterpret_cast<const char16_t *>(text.utf16()),
                              static_cast<int32_t>(text.size()));
}

QString fromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// Creating a break iterator loads rule data; one per thread is kept and re-pointed at each text.
icu::BreakIterator *graphemeIterator()
{
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> created(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(created) : nullptr;
    }();
    return iterator.get();
}

// Calls `visit(start, end)` with the code-unit range of each grapheme cluster of text[from, to)
// in order; false when `visit` stopped the walk.
template <typename Visit>
bool forEachGraphemeIn(const QString &text, qsizetype from, qsizetype to, Visit visit)
{
    icu::BreakIterator *it = graphemeIterator();
    if (!it) {
        // Without ICU data fall back to code points so that nothing is ever split mid-surrogate.
        qsizetype i = from;
        while (i < to) {
            qsizetype next = i + ((text.at(i).isHighSurrogate() && i + 1 < to) ? 2 : 1);
            if (!visit(i, next))
                return false;
            i = next;
        }
        return true;
    }
    UErrorCode status = U_ZERO_ERROR;
    UText ut = UTEXT_INITIALIZER;
    utext_openUChars(&ut, reinterpret_cast<const UChar *>(text.utf16()) + from, to - from, &status);
    it->setText(&ut, status);
    bool whole = true;
    int32_t start = it->first();
    for (int32_t end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next()) {
        if (!visit(from + start, from + end)) {
            whole = false;
            break;
        }
    }
    // Detach from the stack UText before it goes away.
    it->setText(icu::UnicodeString());
    utext_close(&ut);
    return whole;
}

// Calls `visit(start, end)` with the code-unit range of each grapheme cluster in order; stops when
// `visit` returns false. The break rules run only over the stretches between sure boundaries, so
// a walk over a long, mostly ASCII text costs little more than a comparison per character.
template <typename Visit>
void forEachGrapheme(const QString &text, Visit visit)
{
    qsizetype stretchStart = 0;
    for (qsizetype i = 1; i <= text.size(); ++i) {
        if (i < text.size() && !Text::isSureBoundary(text, i))
            continue;
        if (i - stretchStart == 1) {
            if (!visit(stretchStart, i))
                return;
        } else if (!forEachGraphemeIn(text, stretchStart, i, visit)) {
            return;
        }
        stretchStart = i;
    }
}

template <typename Map>
QString mapCase(const QString &text, Map map)
{
    if (text.isEmpty())
        return text;
    QString out(text.size() + 8, Qt::Uninitialized);
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        int32_t needed = map(reinterpret_cast<UChar *>(out.data()), static_cast<int32_t>(out.size()),
                             reinterpret_cast<const UChar *>(text.utf16()),
                             static_cast<int32_t>(text.size()), "", &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.resize(needed);
            continue;
        }
        if (U_FAILURE(status))
            return text;
        out.resize(needed);
        return out;
    }
    return text;
}

} // namespace

namespace Text {

QStringList graphemes(const QString &text)
{
    QStringList out;
    forEachGrapheme(text, [&](qsizetype start, qsizetype end) {
        out.append(text.mid(start, end - start));
        return true;
    });
    return out;
}

qsizetype length(const QString &text)
{
    if (isOneUnitPerCluster(text))
        return text.size();
    qsizetype count = 0;
    forEachGrapheme(text, [&](qsizetype, qsizetype) {
        ++count;
        return true;
    });
    return count;
}

QString left(const QString &text, qsizetype count)
{
    if (count <= 0)
        return QString();
    qsizetype seen = 0;
    qsizetype cut = text.size();
    forEachGrapheme(text, [&](qsizetype, qsizetype end) {
        if (++seen == count) {
            cut = end;
            return false;
        }
        return true;
    });
    return text.left(cut);
}

QString right(const QString &text, qsizetype count)
{
    if (count <= 0)
        return QString();
    const qsizetype total = length(text);
    if (count >= total)
        return text;
    return text.mid(left(text, total - count).size());
}

QString chopped(const QString &text, qsizetype count)
{
    if (count <= 0)
        return text;
    const qsizetype total = length(text);
    if (count >= total)
        return QString();
    return left(text, total - count);
}

QString lower(const QString &text)
{
    return mapCase(text, u_strToLower);
}

QString upper(const QString &text)
{
    return mapCase(text, u_strToUpper);
}

QString canonical(const QString &text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return text;
    const icu::UnicodeString source = alias(text);
    if (nfc->isNormalized(source, status) && U_SUCCESS(status))
        return text;
    status = U_ZERO_ERROR;
    icu::UnicodeString normalized = nfc->normalize(source, status);
    return U_SUCCESS(status) ? fromIcu(normalized) : text;
}

bool canonicallyEqual(const QString &a, const QString &b)
{
    return a == b || canonical(a) == canonical(b);
}

bool isHorizontalSpace(char32_t codePoint)
{
    return codePoint == U'\t' || u_charType(static_cast<UChar32>(codePoint)) == U_SPACE_SEPARATOR;
}

QString trimmed(const QString &text)
{
    const auto ucs4 = [&](qsizetype i, bool backwards) -> std::pair<char32_t, qsizetype> {
        // Returns the code point ending (backwards) or starting at i and its width in code units.
        if (backwards) {
            if (i >= 1 && text.at(i).isLowSurrogate() && text.at(i - 1).isHighSurrogate())
                return {QChar::surrogateToUcs4(text.at(i - 1), text.at(i)), 2};
        } else if (i + 1 < text.size() && text.at(i).isHighSurrogate() && text.at(i + 1).isLowSurrogate()) {
            return {QChar::surrogateToUcs4(text.at(i), text.at(i + 1)), 2};
        }
        return {text.at(i).unicode(), 1};
    };
    qsizetype begin = 0;
    while (begin < text.size()) {
        const auto [cp, width] = ucs4(begin, false);
        if (!isHorizontalSpace(cp))
            break;
        begin += width;
    }
    qsizetype end = text.size();
    while (end > begin) {
        const auto [cp, width] = ucs4(end - 1, true);
        if (!isHorizontalSpace(cp))
            break;
        end -= width;
    }
    return text.mid(begin, end - begin);
}

void visitGraphemes(QStringView text, const std::function<bool(QStringView cluster)> &visit)
{
    if (text.isEmpty())
        return;
    // `visit` may itself use the helpers of this file, which re-point the shared iterator; the walk
    // therefore runs on an iterator of its own, and a nested walk on a fresh copy.
    thread_local std::unique_ptr<icu::BreakIterator> walker;
    thread_local bool walking = false;
    std::unique_ptr<icu::BreakIterator> nested;
    icu::BreakIterator *it = nullptr;
    if (icu::BreakIterator *shared = graphemeIterator()) {
        if (!walker)
            walker.reset(shared->clone());
        if (!walking) {
            it = walker.get();
        } else {
            nested.reset(shared->clone());
            it = nested.get();
        }
    }
    if (!it) {
        qsizetype i = 0;
        while (i < text.size()) {
            const qsizetype next = i + ((text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1);
            if (!visit(text.sliced(i, next - i)))
                return;
            i = next;
        }
        return;
    }
    UErrorCode status = U_ZERO_ERROR;
    UText ut = UTEXT_INITIALIZER;
    utext_openUChars(&ut, reinterpret_cast<const UChar *>(text.utf16()), text.size(), &status);
    it->setText(&ut, status);
    const bool outermost = it == walker.get();
    if (outermost)
        walking = true;
    int32_t start = it->first();
    for (int32_t end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next()) {
        if (!visit(text.sliced(start, end - start)))
            break;
    }
    if (outermost)
        walking = false;
    it->setText(icu::UnicodeString());
    utext_close(&ut);
}

} // namespace Text

namespace {

// Between two ASCII characters there is always a cluster boundary except inside CR LF; only other
// neighbours need the break rules (prepended marks, joiners, combining marks).
bool asciiBoundary(QChar before, QChar after)
{
    return before.unicode() < 0x80 && after.unicode() < 0x80
        && !(before == QLatin1Char('\r') && after == QLatin1Char('\n'));
}

bool isClusterBoundary(const QString &text, qsizetype offset)
{
    if (offset <= 0 || offset >= text.size())
        return true;
    if (asciiBoundary(text.at(offset - 1), text.at(offset)))
        return true;
    icu::BreakIterator *it = graphemeIterator();
    if (!it)
        return !(text.at(offset).isLowSurrogate() && text.at(offset - 1).isHighSurrogate());
    UErrorCode status = U_ZERO_ERROR;
    UText ut = UTEXT_INITIALIZER;
    utext_openUChars(&ut, reinterpret_cast<const UChar *>(text.utf16()), text.size(), &status);
    it->setText(&ut, status);
    const bool boundary = it->isBoundary(static_cast<int32_t>(offset));
    it->setText(icu::UnicodeString());
    utext_close(&ut);
    return boundary;
}

} // namespace

namespace Text {

QList<qsizetype> tailBoundaries(const QString &text, qsizetype count)
{
    QList<qsizetype> starts;
    starts.reserve(count > 0 ? count + 1 : 1);
    qsizetype pos = text.size();
    starts.append(pos);

    icu::BreakIterator *it = nullptr;
    UText ut = UTEXT_INITIALIZER;
    while (pos > 0 && starts.size() <= count) {
        if (pos == 1 || asciiBoundary(text.at(pos - 2), text.at(pos - 1))) {
            --pos;
        } else {
            if (!it) {
                it = graphemeIterator();
                if (!it) {
                    // Without ICU data step by code points so that no surrogate pair is split.
                    pos -= (text.at(pos - 1).isLowSurrogate() && text.at(pos - 2).isHighSurrogate()) ? 2 : 1;
                    starts.append(pos);
                    continue;
                }
                UErrorCode status = U_ZERO_ERROR;
                utext_openUChars(&ut, reinterpret_cast<const UChar *>(text.utf16()), text.size(),
                                 &status);
                it->setText(&ut, status);
            }
            const int32_t previous = it->preceding(static_cast<int32_t>(pos));
            pos = previous == icu::BreakIterator::DONE ? 0 : previous;
        }
        starts.append(pos);
    }
    if (it) {
        it->setText(icu::UnicodeString());
        utext_close(&ut);
    }
    std::reverse(starts.begin(), starts.end());
    return starts;
}

bool startsWith(const QString &text, const QString &prefix)
{
    return startsWithCanonical(canonical(text), canonical(prefix));
}

bool contains(const QString &text, const QString &needle)
{
    return containsCanonical(canonical(text), canonical(needle));
}

bool startsWithCanonical(const QString &text, const QString &prefix)
{
    return text.startsWith(prefix) && isClusterBoundary(text, prefix.size());
}

bool containsCanonical(const QString &text, const QString &needle)
{
    if (needle.isEmpty())
        return true;
    for (qsizetype at = text.indexOf(needle); at >= 0; at = text.indexOf(needle, at + 1)) {
        if (isClusterBoundary(text, at) && isClusterBoundary(text, at + needle.size()))
            return true;
    }
    return false;
}

QString lowerCanonical(const QString &text)
{
    // Plain ASCII is its own composition and lowers letter by letter; most keys and queries are.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; }))
        return text.toLower();
    // Lower-casing can leave a composable sequence (a capital with a mark), so compose after too.
    return canonical(lower(canonical(text)));
}

} // namespace Text
