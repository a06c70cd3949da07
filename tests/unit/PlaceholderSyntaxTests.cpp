#include "Keys/KeyStroke.h"
#include "Placeholders/MacroParser.h"
#include "Placeholders/PlaceholderSyntax.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <ostream>

static void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

using PlaceholderSyntax::Language;

std::string show(const QString &text)
{
    return text.toStdString();
}

TEST(PlaceholderSyntaxLanguage, RawValuesAreExact)
{
    EXPECT_EQ(PlaceholderSyntax::rawValue(Language::it), QStringLiteral("it"));
    EXPECT_EQ(PlaceholderSyntax::rawValue(Language::en), QStringLiteral("en"));
    EXPECT_EQ(PlaceholderSyntax::languageFromRawValue(QStringLiteral("it")), Language::it);
    EXPECT_EQ(PlaceholderSyntax::languageFromRawValue(QStringLiteral("en")), Language::en);
    EXPECT_EQ(PlaceholderSyntax::languageFromRawValue(QStringLiteral("IT")), std::nullopt);
    EXPECT_EQ(PlaceholderSyntax::languageFromRawValue(QStringLiteral("de")), std::nullopt);
}

TEST(PlaceholderSyntaxKeyNames, ItalianNamesAndTheirReverse)
{
    EXPECT_EQ(PlaceholderSyntax::italianKeyNames().size(), 11);
    EXPECT_EQ(PlaceholderSyntax::englishFromItalian().size(), 13);
    for (auto it = PlaceholderSyntax::italianKeyNames().constBegin();
         it != PlaceholderSyntax::italianKeyNames().constEnd(); ++it)
        EXPECT_EQ(PlaceholderSyntax::englishFromItalian().value(it.value()), it.key()) << show(it.key());
    EXPECT_EQ(PlaceholderSyntax::englishFromItalian().value(QStringLiteral("giu")), QStringLiteral("down"));
    EXPECT_EQ(PlaceholderSyntax::englishFromItalian().value(QStringLiteral("paggiu")), QStringLiteral("pagedown"));

    struct Case { QString key; QString italian; QString english; } cases[] = {
        {QStringLiteral("cmd+return"), QStringLiteral("super+invio"), QStringLiteral("super+return")},
        {QStringLiteral("⌃return"), QStringLiteral("ctrl+invio"), QStringLiteral("ctrl+return")},
        // Modifiers are written in the order ctrl, alt, shift, super, by their Linux names.
        {QStringLiteral("cmd+shift+v"), QStringLiteral("shift+super+v"), QStringLiteral("shift+super+v")},
        {QStringLiteral("⌘⌥⇧⌃a"), QStringLiteral("ctrl+alt+shift+super+a"), QStringLiteral("ctrl+alt+shift+super+a")},
        {QStringLiteral("alt+f4"), QStringLiteral("alt+f4"), QStringLiteral("alt+f4")},
        {QStringLiteral("tab"), QStringLiteral("tab"), QStringLiteral("tab")},
        {QStringLiteral("pagedown"), QStringLiteral("paggiù"), QStringLiteral("pagedown")},
        {QStringLiteral("⌥é#14"), QStringLiteral("alt+é#14"), QStringLiteral("alt+é#14")},
        {QStringLiteral("hello"), QStringLiteral("hello"), QStringLiteral("hello")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(PlaceholderSyntax::displayKeyName(c.key, Language::it), c.italian) << show(c.key);
        EXPECT_EQ(PlaceholderSyntax::displayKeyName(c.key, Language::en), c.english) << show(c.key);
    }
}

TEST(PlaceholderSyntaxToDisplay, KeywordsOfEachLanguage)
{
    struct Case { QString storage; QString italian; QString english; } cases[] = {
        {QString(), QString(), QString()},
        {QStringLiteral("Ciao%|"), QStringLiteral("Ciao{cursore}"), QStringLiteral("Ciao{cursor}")},
        {QStringLiteral("%clipboard!"), QStringLiteral("{appunti}!"), QStringLiteral("{clipboard}!")},
        {QStringLiteral("%snippet:sig%"), QStringLiteral("{ortix:sig}"), QStringLiteral("{snippet:sig}")},
        {QStringLiteral("%filltext:name=Città:default=Roma%"), QStringLiteral("{campo:Città=Roma}"),
         QStringLiteral("{field:Città=Roma}")},
        {QStringLiteral("%filltext:name=Città%"), QStringLiteral("{campo:Città}"), QStringLiteral("{field:Città}")},
        {QStringLiteral("%fillarea:width=9:name=Note:default=a=b%"), QStringLiteral("{area:Note=a=b}"),
         QStringLiteral("{area:Note=a=b}")},
        {QStringLiteral("%date:dd/MM/yyyy%"), QStringLiteral("{data:dd/MM/yyyy}"), QStringLiteral("{date:dd/MM/yyyy}")},
        {QStringLiteral("%key:⌘return%"), QStringLiteral("{super+invio}"), QStringLiteral("{super+return}")},
        {QStringLiteral("%key:⌃a%"), QStringLiteral("{ctrl+a}"), QStringLiteral("{ctrl+a}")},
        {QStringLiteral("%key:⌃⇧x%"), QStringLiteral("{ctrl+shift+x}"), QStringLiteral("{ctrl+shift+x}")},
        {QStringLiteral("%key:tab%"), QStringLiteral("{tab}"), QStringLiteral("{tab}")},
        // "{super+e}" typed as plain text would read back as the key: its brace is shown doubled.
        {QStringLiteral("{super+e}"), QStringLiteral("{{super+e}"), QStringLiteral("{{super+e}")},
        // "{b}" as plain text would read back as the key b: its brace is shown doubled.
        {QStringLiteral("a {b} c"), QStringLiteral("a {{b} c"), QStringLiteral("a {{b} c")},
        // No display form: shown as stored.
        {QStringLiteral("%fillpopup:name=c:red:green:default=blue%"),
         QStringLiteral("%fillpopup:name=c:red:green:default=blue%"),
         QStringLiteral("%fillpopup:name=c:red:green:default=blue%")},
        {QStringLiteral("%fillpart:name=p:default=no%x%fillpartend%"),
         QStringLiteral("%fillpart:name=p:default=no%x%fillpartend%"),
         QStringLiteral("%fillpart:name=p:default=no%x%fillpartend%")},
        {QStringLiteral("%@+1d%d/%m"), QStringLiteral("%@+1d%d/%m"), QStringLiteral("%@+1d%d/%m")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(PlaceholderSyntax::toDisplay(c.storage, Language::it), c.italian) << show(c.storage);
        EXPECT_EQ(PlaceholderSyntax::toDisplay(c.storage, Language::en), c.english) << show(c.storage);
    }
}

// A display form that would come back as something else is shown in storage form instead, so
// that opening and saving a snippet in the editor never changes it.
TEST(PlaceholderSyntaxToDisplay, PlaceholdersWhoseDisplayFormWouldNotComeBackStayInStorageForm)
{
    const QString cases[] = {
        QStringLiteral("%fillarea:name=Note:default=first\nsecond%"),
        QStringLiteral("%filltext:default=Roma%"),
        QStringLiteral("%filltext:name=a=b%"),
        QStringLiteral("%filltext:name=%"),
        QStringLiteral("%filltext:name=x:default=trailing %"),
        QStringLiteral("%date:%"),
        QStringLiteral("%date:dd }%"),
        QStringLiteral("%date:line\nbreak%"),
        QStringLiteral("%snippet:%"),
        QStringLiteral("%snippet:a}b%"),
        QStringLiteral("%key:cursor%"),
        QStringLiteral("%key:date:x#5%"),
        QStringLiteral("%key:nokey%"),
    };
    for (const QString &storage : cases) {
        for (const Language language : {Language::it, Language::en}) {
            const QString display = PlaceholderSyntax::toDisplay(storage, language);
            EXPECT_EQ(display, MacroParser::literal(MacroParser::parse(storage).front())) << show(storage);
            EXPECT_EQ(MacroParser::parse(PlaceholderSyntax::toStorage(display)), MacroParser::parse(storage))
                << show(storage);
        }
    }
}

TEST(PlaceholderSyntaxToStorage, BracedPlaceholders)
{
    struct Case { QString display; QString storage; } cases[] = {
        {QString(), QString()},
        {QStringLiteral("Ciao{cursore}"), QStringLiteral("Ciao%|")},
        {QStringLiteral("Ciao{cursor}"), QStringLiteral("Ciao%|")},
        {QStringLiteral("{ cursor }"), QStringLiteral("%|")},
        {QStringLiteral("{CURSORE}"), QStringLiteral("%|")},
        {QStringLiteral("{appunti}{Clipboard}"), QStringLiteral("%clipboard%clipboard")},
        {QStringLiteral("{Snippet: sig}"), QStringLiteral("%snippet: sig%")},
        {QStringLiteral("{ortix:sig}"), QStringLiteral("%snippet:sig%")},
        {QStringLiteral("{data:dd/MM/yyyy}"), QStringLiteral("%date:dd/MM/yyyy%")},
        {QStringLiteral("{DATE:HH:mm}"), QStringLiteral("%date:HH:mm%")},
        {QStringLiteral("{campo:Città = Roma}"), QStringLiteral("%filltext:name=Città:default= Roma%")},
        {QStringLiteral("{field:Città=Roma}"), QStringLiteral("%filltext:name=Città:default=Roma%")},
        {QStringLiteral("{area:Note=}"), QStringLiteral("%fillarea:name=Note%")},
        {QStringLiteral("{x}"), QStringLiteral("%key:x%")},
        {QStringLiteral("{a}"), QStringLiteral("%key:a%")},
        {QStringLiteral("{Invio}"), QStringLiteral("%key:return%")},
        {QStringLiteral("{⌘invio}"), QStringLiteral("%key:⌘return%")},
        {QStringLiteral("{cmd+shift+k}"), QStringLiteral("%key:⇧⌘k%")},
        {QStringLiteral("{⌘⇧Pagsu}"), QStringLiteral("%key:⇧⌘pageup%")},
        // Every spelling of a modifier is read; the library keeps its own symbols.
        {QStringLiteral("{ctrl+a}"), QStringLiteral("%key:⌃a%")},
        {QStringLiteral("{Control+a}"), QStringLiteral("%key:⌃a%")},
        {QStringLiteral("{alt+f4}"), QStringLiteral("%key:⌥f4%")},
        {QStringLiteral("{option+f4}"), QStringLiteral("%key:⌥f4%")},
        {QStringLiteral("{super+e}"), QStringLiteral("%key:⌘e%")},
        {QStringLiteral("{Meta+e}"), QStringLiteral("%key:⌘e%")},
        {QStringLiteral("{command+e}"), QStringLiteral("%key:⌘e%")},
        {QStringLiteral("{ctrl+shift+x}"), QStringLiteral("%key:⌃⇧x%")},
        {QStringLiteral("{ctrl+super+invio}"), QStringLiteral("%key:⌃⌘return%")},
        {QStringLiteral("{⌃super+x}"), QStringLiteral("%key:⌃⌘x%")},
        {QStringLiteral("{super++}"), QStringLiteral("{super++}")},   // "+" is no key of its own
        {QStringLiteral("{super+=}"), QStringLiteral("%key:⌘=%")},
        {QStringLiteral("{hyper+e}"), QStringLiteral("{hyper+e}")},
        {QStringLiteral("{super+}"), QStringLiteral("{super+}")},
        {QStringLiteral("{super}"), QStringLiteral("{super}")},
        {QStringLiteral("{e+super}"), QStringLiteral("{e+super}")},
        {QStringLiteral("{giu}"), QStringLiteral("%key:down%")},
        {QStringLiteral("{giù}"), QStringLiteral("%key:down%")},
        {QStringLiteral("{tab}"), QStringLiteral("%key:tab%")},
        // Nothing named: left as typed.
        {QStringLiteral("{cur\nsor}"), QStringLiteral("{cur\nsor}")},
        {QStringLiteral("{}"), QStringLiteral("{}")},
        {QStringLiteral("{  }"), QStringLiteral("{  }")},
        {QStringLiteral("{hello}"), QStringLiteral("{hello}")},
        {QStringLiteral("{date:}"), QStringLiteral("{date:}")},
        {QStringLiteral("{campo:}"), QStringLiteral("{campo:}")},
        {QStringLiteral("{cursor"), QStringLiteral("{cursor")},
        {QStringLiteral("cursor}"), QStringLiteral("cursor}")},
        // The first "{" pairs with the first "}" and the scan resumes right after a failed "{".
        {QStringLiteral("{a{cursor}"), QStringLiteral("{a%|")},
        // "{{" is the escape of a literal brace.
        {QStringLiteral("{{cursor}}"), QStringLiteral("{cursor}}")},
        {QStringLiteral("{{{cursor}"), QStringLiteral("{%|")},
        {QStringLiteral("a{{"), QStringLiteral("a{")},
        // Storage placeholders already in the text are ordinary characters.
        {QStringLiteral("%|%key:tab%{cursor}"), QStringLiteral("%|%key:tab%%|")},
        // A brace carrying a combining mark is another character.
        {QStringLiteral("{\u0301cursor}"), QStringLiteral("{\u0301cursor}")},
        {QStringLiteral("{cursor}\u0301"), QStringLiteral("{cursor}\u0301")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PlaceholderSyntax::toStorage(c.display), c.storage) << show(c.display);
}

TEST(PlaceholderSyntaxFill, NameAndDefaultPieces)
{
    struct Case { QString body; QString filltext; } cases[] = {
        {QStringLiteral("città=Roma"), QStringLiteral("%filltext:name=città:default=Roma%")},
        {QStringLiteral("città="), QStringLiteral("%filltext:name=città%")},
        {QStringLiteral("=Roma"), QStringLiteral("%filltext:name=Roma%")},
        {QStringLiteral("a=b=c"), QStringLiteral("%filltext:name=a:default=b=c%")},
        {QStringLiteral("a=="), QStringLiteral("%filltext:name=a:default==%")},
        {QStringLiteral("="), QStringLiteral("%filltext:name=%")},
        {QStringLiteral("=="), QStringLiteral("%filltext:name=%")},
        {QStringLiteral("  nome  = x "), QStringLiteral("%filltext:name=nome:default= x %")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PlaceholderSyntax::fill(QStringLiteral("filltext"), c.body), c.filltext) << show(c.body);
    EXPECT_EQ(PlaceholderSyntax::toStorage(QStringLiteral("{campo:=}")), QStringLiteral("%filltext:name=%"));
    EXPECT_EQ(PlaceholderSyntax::toStorage(QStringLiteral("{area:==}")), QStringLiteral("%fillarea:name=%"));
    EXPECT_EQ(PlaceholderSyntax::toStorage(QStringLiteral("{campo:=Roma}")), QStringLiteral("%filltext:name=Roma%"));
}

TEST(PlaceholderSyntaxRoundTrip, StorageThroughDisplayAndBack)
{
    const QString storage = QStringLiteral(
        "Caro %filltext:name=Nome%,%|\n%fillpopup:name=c:a:b%%fillpart:name=PS:default=no%P.S.%fillpartend%"
        "%date:d MMMM%%@-1w%A %snippet:firma%%clipboard%key:cmd+return%%key:tab% 50%%fillarea:name=N:default=x%");
    for (const Language language : {Language::it, Language::en}) {
        const QString display = PlaceholderSyntax::toDisplay(storage, language);
        const QString back = PlaceholderSyntax::toStorage(display);
        // Keys come back in their canonical writing; everything else exactly.
        QString expected = storage;
        expected.replace(QStringLiteral("%key:cmd+return%"), QStringLiteral("%key:⌘return%"));
        EXPECT_EQ(back, expected) << show(display);
    }
}

// Every key the recorder can write, under every set of modifiers, shows by Linux names and comes
// back as the very text the library held, so files written before read the same.
TEST(PlaceholderSyntaxRoundTrip, EveryRecordedKeyShowsByNameAndReturnsUnchanged)
{
    QStringList names{QStringLiteral("é#14"), QStringLiteral("ß#27")};
    for (const KeyStroke::NamedKey &key : KeyStroke::namedKeys())
        names.append(key.names.first());
    for (auto it = KeyStroke::characterKeys().constBegin(); it != KeyStroke::characterKeys().constEnd(); ++it)
        names.append(it.key());
    const QRegularExpression symbols(QStringLiteral("[\u2303\u2325\u21E7\u2318]"));
    for (int raw = 0; raw < 16; ++raw) {
        for (const QString &name : std::as_const(names)) {
            const QString storage = QStringLiteral("%key:") + KeyStroke::Modifiers(raw).symbols() + name + u'%';
            for (const Language language : {Language::it, Language::en}) {
                const QString display = PlaceholderSyntax::toDisplay(storage, language);
                EXPECT_FALSE(display.contains(symbols)) << show(display);
                EXPECT_EQ(PlaceholderSyntax::toStorage(display), storage) << show(display);
            }
        }
    }
}

// Plain text that reads like a placeholder must not turn into one when a snippet is opened and
// saved from the editor: the literal brace is shown escaped, other braces stay as typed.
TEST(PlaceholderSyntaxRoundTrip, LiteralBracesSurviveTheEditor)
{
    struct Case { QString storage; QString display; } cases[] = {
        {QStringLiteral("a{tab}b"), QStringLiteral("a{{tab}b")},
        {QStringLiteral("{cursor}"), QStringLiteral("{{cursor}")},
        {QStringLiteral("{{x"), QStringLiteral("{{{x")},
        {QStringLiteral("if (a) { return; }"), QStringLiteral("if (a) { return; }")},
        {QStringLiteral("{nothing here}"), QStringLiteral("{nothing here}")},
        {QStringLiteral("{%|"), QStringLiteral("{{{cursor}")},
        {QStringLiteral("{a{tab}"), QStringLiteral("{a{{tab}")},
        {QStringLiteral("{"), QStringLiteral("{")},
    };
    for (const auto &c : cases) {
        const QString display = PlaceholderSyntax::toDisplay(c.storage, Language::en);
        EXPECT_EQ(display, c.display) << show(c.storage);
        EXPECT_EQ(PlaceholderSyntax::toStorage(display), c.storage) << show(c.storage);
        EXPECT_EQ(PlaceholderSyntax::toStorage(PlaceholderSyntax::toDisplay(c.storage, Language::it)), c.storage)
            << show(c.storage);
    }
}

} // namespace
