#include "Matching/CaseAdapter.h"

#include "Text/Text.h"

#include <QList>

#include <optional>

#include <unicode/uchar.h>

namespace {

std::optional<char32_t> singleCodePoint(const QString &character)
{
    if (character.size() == 1 && !character.at(0).isSurrogate())
        return character.at(0).unicode();
    if (character.size() == 2 && character.at(0).isHighSurrogate() && character.at(1).isLowSurrogate())
        return QChar::surrogateToUcs4(character.at(0), character.at(1));
    return std::nullopt;
}

bool hasProperty(const std::optional<char32_t> &codePoint, UProperty property)
{
    return codePoint && u_hasBinaryProperty(static_cast<UChar32>(*codePoint), property);
}

// A character of several code points ("E" and a combining accent) has no case property of its
// own; it counts as upper-case when upper-casing leaves it alone and lower-casing does not.
bool isUppercase(const QString &character)
{
    const std::optional<char32_t> codePoint = singleCodePoint(character);
    if (hasProperty(codePoint, UCHAR_UPPERCASE))
        return true;
    return Text::canonicallyEqual(Text::upper(character), character)
        && (hasProperty(codePoint, UCHAR_CASED) || !Text::canonicallyEqual(Text::lower(character), character));
}

bool isLowercase(const QString &character)
{
    const std::optional<char32_t> codePoint = singleCodePoint(character);
    if (hasProperty(codePoint, UCHAR_LOWERCASE))
        return true;
    return Text::canonicallyEqual(Text::lower(character), character)
        && (hasProperty(codePoint, UCHAR_CASED) || !Text::canonicallyEqual(Text::upper(character), character));
}

bool isLetter(const QString &character)
{
    const char32_t first = character.at(0).isHighSurrogate() && character.size() > 1
        ? QChar::surrogateToUcs4(character.at(0), character.at(1))
        : character.at(0).unicode();
    return u_isalpha(static_cast<UChar32>(first));
}

// Upper-cases the first letter only; digits, punctuation and blanks before it stay as they are.
// The upper-case form may be longer than the letter ("ß" gives "SS").
QString capitalizingFirstLetter(const QString &text)
{
    qsizetype offset = 0;
    const QStringList characters = Text::graphemes(text);
    for (const QString &character : characters) {
        if (isLetter(character))
            return text.left(offset) + Text::upper(character) + text.mid(offset + character.size());
        offset += character.size();
    }
    return text;
}

} // namespace

namespace CaseAdapter {

QString adapt(const QString &expansion, const QString &typed, const QString &abbreviation)
{
    if (Text::canonicallyEqual(typed, abbreviation))
        return expansion;

    // Only whether each letter is upper-case matters: true for upper, false for lower.
    QList<bool> cased;
    for (const QString &character : Text::graphemes(typed)) {
        if (isUppercase(character))
            cased.append(true);
        else if (isLowercase(character))
            cased.append(false);
    }
    if (cased.isEmpty())
        return expansion;
    // One capital is a capitalised word, not a word in capitals.
    if (cased.size() >= 2 && !cased.contains(false))
        return Text::upper(expansion);
    if (cased.first())
        return capitalizingFirstLetter(expansion);
    return expansion;
}

} // namespace CaseAdapter
