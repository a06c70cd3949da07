#include "Matching/CaseAdapter.h"

#include <QLocale>

#include <string>

#include <gtest/gtest.h>
#include <unicode/uloc.h>

namespace {

struct Case {
    QString expansion;
    QString typed;
    QString abbreviation;
    QString expected;
};

void expectAdapted(const std::initializer_list<Case> &cases)
{
    for (const Case &c : cases) {
        EXPECT_EQ(CaseAdapter::adapt(c.expansion, c.typed, c.abbreviation), c.expected)
            << "typed '" << c.typed.toStdString() << "' for '" << c.abbreviation.toStdString() << "'";
    }
}

const QString thankYou = QStringLiteral("thank you");

TEST(CaseAdapter, FollowsTheCaseOfTheTypedTrigger)
{
    expectAdapted({
        {thankYou, QStringLiteral("\\TY"), QStringLiteral("ty"), QStringLiteral("THANK YOU")},
        {thankYou, QStringLiteral("\\Ty"), QStringLiteral("ty"), QStringLiteral("Thank you")},
        {thankYou, QStringLiteral("\\ty"), QStringLiteral("ty"), thankYou},
        // A single capital capitalises; capitals throughout need two cased letters.
        {thankYou, QStringLiteral("\\T"), QStringLiteral("t"), QStringLiteral("Thank you")},
        {thankYou, QStringLiteral("\\T1Y"), QStringLiteral("t1y"), QStringLiteral("THANK YOU")},
    });
}

TEST(CaseAdapter, LeavesTheExpansionAlone)
{
    expectAdapted({
        // Typed exactly as stored, even when stored with capitals.
        {thankYou, QStringLiteral("Ty"), QStringLiteral("Ty"), thankYou},
        // Canonically equal forms count as typed exactly: a decomposed É is the stored É.
        {thankYou, QStringLiteral("E\u0301t"), QStringLiteral("\u00C9t"), thankYou},
        {thankYou, QStringLiteral("\\12"), QStringLiteral("12"), thankYou},
        {thankYou, QStringLiteral("\\tY"), QStringLiteral("ty"), thankYou},
        // A title-case digraph is neither upper- nor lower-case.
        {thankYou, QStringLiteral("\\\u01C5"), QStringLiteral("\u01C6"), thankYou},
        // Letters without case: nothing to follow.
        {thankYou, QStringLiteral("\\\u6F22\u5B57"), QStringLiteral("x"), thankYou},
    });
}

TEST(CaseAdapter, CapitalisesTheFirstLetterOnly)
{
    const QString cap = QStringLiteral("\\Ca");
    const QString ca = QStringLiteral("ca");
    expectAdapted({
        {QStringLiteral("3 apples"), cap, ca, QStringLiteral("3 Apples")},
        {QStringLiteral("  hello"), cap, ca, QStringLiteral("  Hello")},
        {QStringLiteral("\u00DFx"), cap, ca, QStringLiteral("SSx")},
        {QStringLiteral("123"), cap, ca, QStringLiteral("123")},
        {QString(), cap, ca, QString()},
        // The letter is a whole character: its combining accent stays with it.
        {QStringLiteral("e\u0301cole"), cap, ca, QStringLiteral("E\u0301cole")},
        {QStringLiteral("\U0001F1EE\U0001F1F9 ciao"), cap, ca, QStringLiteral("\U0001F1EE\U0001F1F9 Ciao")},
        // The upper-case form, not the title-case one, of a digraph.
        {QStringLiteral("\u01C6emal"), cap, ca, QStringLiteral("\u01C4emal")},
        // The first letter may have no case at all; later letters are not tried instead.
        {QStringLiteral("\u6F22\u5B57 abc"), cap, ca, QStringLiteral("\u6F22\u5B57 abc")},
    });
}

TEST(CaseAdapter, NonLatinLettersAndFullCaseMapping)
{
    expectAdapted({
        {QStringLiteral("stra\u00DFe"), QStringLiteral("\\ST"), QStringLiteral("st"), QStringLiteral("STRASSE")},
        // A capital written as E plus a combining accent is one upper-case character.
        {QStringLiteral("\u00E9cole"), QStringLiteral("E\u0301C"), QStringLiteral("\u00E9c"), QStringLiteral("\u00C9COLE")},
        {QStringLiteral("\u00E9cole"), QStringLiteral("E\u0301c"), QStringLiteral("\u00E9c"), QStringLiteral("\u00C9cole")},
        {QStringLiteral("\u00E9cole"), QStringLiteral("e\u0301C"), QStringLiteral("\u00E9c"), QStringLiteral("\u00E9cole")},
        // Capital sharp s is upper-case.
        {QStringLiteral("gro\u00DF"), QStringLiteral("\u1E9EX"), QStringLiteral("\u00DFx"), QStringLiteral("GROSS")},
        {QStringLiteral("\u03BF\u03B4\u03CC\u03C2"), QStringLiteral("\u039F\u0394"), QStringLiteral("\u03BF\u03B4"),
         QStringLiteral("\u039F\u0394\u038C\u03A3")},
        {QStringLiteral("\u043F\u0440\u0438\u0432\u0435\u0442"), QStringLiteral("\\\u041F\u0440"),
         QStringLiteral("\u043F\u0440"), QStringLiteral("\u041F\u0440\u0438\u0432\u0435\u0442")},
        {QStringLiteral("\U00010428x"), QStringLiteral("\\\U00010400\U00010401"), QStringLiteral("\U00010428\U00010429"),
         QStringLiteral("\U00010400X")},
    });
}

// Restores ICU's and Qt's default locales when a test that changed them ends.
class DefaultLocaleScope {
public:
    explicit DefaultLocaleScope(const char *locale)
        : m_icu(uloc_getDefault())
        , m_qt(QLocale())
    {
        UErrorCode status = U_ZERO_ERROR;
        uloc_setDefault(locale, &status);
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
    }
    ~DefaultLocaleScope()
    {
        UErrorCode status = U_ZERO_ERROR;
        uloc_setDefault(m_icu.c_str(), &status);
        QLocale::setDefault(m_qt);
    }

private:
    std::string m_icu;
    QLocale m_qt;
};

TEST(CaseAdapter, TurkishDottedAndDotlessIAreMappedTheSameInEveryLocale)
{
    const DefaultLocaleScope turkish("tr_TR");
    ASSERT_STREQ(uloc_getDefault(), "tr_TR");
    expectAdapted({
        // A Turkish locale would give dotted capitals here; the mapping stays the root one.
        {QStringLiteral("istanbul"), QStringLiteral("\\IS"), QStringLiteral("is"), QStringLiteral("ISTANBUL")},
        {QStringLiteral("istanbul"), QStringLiteral("\\Is"), QStringLiteral("is"), QStringLiteral("Istanbul")},
        // Dotted capital I typed is upper-case; dotless small i is lower-case.
        {QStringLiteral("istanbul"), QStringLiteral("\\\u0130s"), QStringLiteral("is"), QStringLiteral("Istanbul")},
        {QStringLiteral("istanbul"), QStringLiteral("\\\u0131S"), QStringLiteral("is"), QStringLiteral("istanbul")},
        // Dotless small i upper-cases to plain I.
        {QStringLiteral("\u0131l\u0131k"), QStringLiteral("\\IL"), QStringLiteral("il"), QStringLiteral("ILIK")},
        // i with a combining dot (the lower case of İ) capitalises as one character.
        {QStringLiteral("i\u0307stanbul"), QStringLiteral("\\Is"), QStringLiteral("is"), QStringLiteral("I\u0307stanbul")},
        // Typed as I plus a combining dot: one upper-case character of two code points.
        {QStringLiteral("istanbul"), QStringLiteral("\\I\u0307S"), QStringLiteral("is"), QStringLiteral("ISTANBUL")},
    });
}

} // namespace
