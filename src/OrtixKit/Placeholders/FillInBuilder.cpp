#include "Placeholders/FillInBuilder.h"

#include "Text/GraphemeView.h"

namespace FillInBuilder {

namespace {

// Characters are whole grapheme clusters, as the parser reads them: a ":" or "%" that carries a
// combining mark neither splits nor closes a placeholder, so it is kept.
QString withoutCharacters(const QString &text, bool dropColons)
{
    const GraphemeView characters(text);
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < characters.size(); ++i) {
        if (characters.isChar(i, u'%') || (dropColons && characters.isChar(i, u':')))
            continue;
        out += characters.mid(i, i + 1).view();
    }
    return out;
}

QString sanitizedToken(const QString &text)
{
    return withoutCharacters(text, true);
}

QString sanitizedDefault(const QString &text)
{
    return withoutCharacters(text, false);
}

bool holdsCharacter(const QString &text, bool colons)
{
    const GraphemeView characters(text);
    for (qsizetype i = 0; i < characters.size(); ++i) {
        if (characters.isChar(i, u'%') || (colons && characters.isChar(i, u':')))
            return true;
    }
    return false;
}

QString field(const QString &opener, const QString &name, const QString &defaultValue)
{
    QString out = opener + sanitizedToken(name);
    const QString cleanDefault = sanitizedDefault(defaultValue);
    if (!cleanDefault.isEmpty())
        out += QStringLiteral(":default=") + cleanDefault;
    return out + u'%';
}

} // namespace

QString fillText(const QString &name, const QString &defaultValue)
{
    return field(QStringLiteral("%filltext:name="), name, defaultValue);
}

QString fillArea(const QString &name, const QString &defaultValue)
{
    return field(QStringLiteral("%fillarea:name="), name, defaultValue);
}

QString fillPopup(const QString &name, const QStringList &options, const QString &defaultValue)
{
    QString out = QStringLiteral("%fillpopup:name=") + sanitizedToken(name);
    for (const QString &option : options) {
        const QString clean = sanitizedToken(option);
        if (!clean.isEmpty())
            out += u':' + clean;
    }
    const QString cleanDefault = sanitizedDefault(defaultValue);
    if (!cleanDefault.isEmpty())
        out += QStringLiteral(":default=") + cleanDefault;
    return out + u'%';
}

QString fillPart(const QString &name, bool includeByDefault, const QString &content)
{
    return QStringLiteral("%fillpart:name=") + sanitizedToken(name) + QStringLiteral(":default=")
        + (includeByDefault ? QStringLiteral("yes") : QStringLiteral("no")) + u'%' + content
        + QStringLiteral("%fillpartend%");
}

bool nameOrOptionIsRepresentable(const QString &text)
{
    return !holdsCharacter(text, true);
}

bool defaultValueIsRepresentable(const QString &text)
{
    return !holdsCharacter(text, false);
}

} // namespace FillInBuilder
