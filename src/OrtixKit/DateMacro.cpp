#include "DateMacro.h"

#include "Text.h"

namespace {

// Recognisers read the text one grapheme cluster at a time and stop as soon as they can decide.
QList<QStringView> leadingGraphemes(QStringView text, qsizetype count)
{
    QList<QStringView> out;
    if (count <= 0)
        return out;
    Text::visitGraphemes(text, [&](QStringView cluster) {
        out.append(cluster);
        return out.size() < count;
    });
    return out;
}

bool isAsciiDigit(QStringView cluster)
{
    return cluster.size() == 1 && cluster.front() >= u'0' && cluster.front() <= u'9';
}

bool isAsciiLetter(QStringView cluster)
{
    if (cluster.size() != 1)
        return false;
    const char16_t c = cluster.front().unicode();
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool isHexDigit(QStringView cluster)
{
    if (cluster.size() != 1)
        return false;
    const char16_t c = cluster.front().unicode();
    const auto in = [c](char16_t first, char16_t last) { return c >= first && c <= last; };
    // The fullwidth forms count too: a "%" followed by them is as much an escape as the ASCII ones.
    return in(u'0', u'9') || in(u'a', u'f') || in(u'A', u'F')
        || in(u'\uFF10', u'\uFF19') || in(u'\uFF21', u'\uFF26') || in(u'\uFF41', u'\uFF46');
}

bool isSign(QStringView cluster)
{
    return cluster == u"+" || cluster == u"-";
}

// A sign, a run of ASCII digits and a known unit at the start of `text`. Returns the amount, the
// unit and how many clusters they take; the run must read as a signed 64-bit integer.
struct SignedAmount {
    qint64 amount = 0;
    QString unit;
    qsizetype clusters = 0;
};

std::optional<SignedAmount> signedAmountWithUnit(QStringView text)
{
    bool negative = false;
    QString digits;
    QString unit;
    qsizetype clusters = 0;
    bool failed = false;
    Text::visitGraphemes(text, [&](QStringView cluster) {
        ++clusters;
        if (clusters == 1) {
            failed = !isSign(cluster);
            negative = cluster == u"-";
            return !failed;
        }
        if (isAsciiDigit(cluster)) {
            digits.append(cluster);
            return true;
        }
        unit = cluster.toString();
        return false;
    });
    if (failed || digits.isEmpty() || unit.isEmpty() || !DateMacro::component(unit))
        return std::nullopt;
    bool ok = false;
    const qint64 magnitude = digits.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return SignedAmount{negative ? -magnitude : magnitude, unit, clusters};
}

} // namespace

namespace DateMacro {

std::optional<UnitComponent> component(QStringView unit)
{
    if (unit.size() != 1)
        return std::nullopt;
    switch (unit.front().unicode()) {
    case u's': return UnitComponent{Component::Second, 1};
    case u'm': return UnitComponent{Component::Minute, 1};
    case u'h': case u'H': return UnitComponent{Component::Hour, 1};
    case u'd': case u'D': return UnitComponent{Component::Day, 1};
    case u'w': case u'W': return UnitComponent{Component::Day, 7};
    case u'M': return UnitComponent{Component::Month, 1};
    case u'y': case u'Y': return UnitComponent{Component::Year, 1};
    default: return std::nullopt;
    }
}

std::optional<Offset> splitOffset(QStringView body)
{
    const std::optional<SignedAmount> head = signedAmountWithUnit(body);
    if (!head)
        return std::nullopt;
    // The cluster after the unit must be the ":" that opens the pattern.
    qsizetype seen = 0;
    qsizetype formatStart = -1;
    Text::visitGraphemes(body, [&](QStringView cluster) {
        if (++seen <= head->clusters)
            return true;
        if (cluster == u":")
            formatStart = cluster.data() - body.data() + 1;
        return false;
    });
    if (formatStart < 0)
        return std::nullopt;
    return Offset{head->amount, head->unit, body.sliced(formatStart).toString()};
}

std::optional<ShiftMatch> percentDateShift(QStringView rest)
{
    const QList<QStringView> opener = leadingGraphemes(rest, 2);
    if (opener.size() < 2 || opener[0] != u"%" || opener[1] != u"@")
        return std::nullopt;
    const qsizetype openerUnits = opener[0].size() + opener[1].size();
    const std::optional<SignedAmount> shift = signedAmountWithUnit(rest.sliced(openerUnits));
    if (!shift)
        return std::nullopt;
    return ShiftMatch{shift->amount, shift->unit, 2 + shift->clusters};
}

std::optional<CodeMatch> percentDateCode(QStringView rest)
{
    // Longest code (two characters) plus the character after it, after the "%".
    const QList<QStringView> head = leadingGraphemes(rest, 4);
    if (head.isEmpty() || head[0] != u"%")
        return std::nullopt;
    if (head.size() >= 3 && isHexDigit(head[1]) && isHexDigit(head[2]))
        return std::nullopt;
    for (const PercentDateCode &entry : percentDateCodes()) {
        const qsizetype length = entry.code.size();   // codes are ASCII: one cluster per code unit
        if (head.size() < 1 + length)
            continue;
        bool matches = true;
        for (qsizetype i = 0; i < length && matches; ++i)
            matches = head[1 + i] == QStringView(entry.code).sliced(i, 1);
        if (!matches)
            continue;
        if (head.size() > 1 + length && isAsciiLetter(head[1 + length]))
            return std::nullopt;
        return CodeMatch{entry.code, length + 1};
    }
    return std::nullopt;
}

const QList<PercentDateCode> &percentDateCodes()
{
    static const QList<PercentDateCode> codes = {
        {QStringLiteral("1m"), QStringLiteral("M")},
        {QStringLiteral("1H"), QStringLiteral("H")},
        {QStringLiteral("1I"), QStringLiteral("h")},
        {QStringLiteral("Y"), QStringLiteral("yyyy")},
        {QStringLiteral("y"), QStringLiteral("yy")},
        {QStringLiteral("m"), QStringLiteral("MM")},
        {QStringLiteral("B"), QStringLiteral("MMMM")},
        {QStringLiteral("b"), QStringLiteral("MMM")},
        {QStringLiteral("d"), QStringLiteral("dd")},
        {QStringLiteral("e"), QStringLiteral("d")},
        {QStringLiteral("A"), QStringLiteral("EEEE")},
        {QStringLiteral("a"), QStringLiteral("EEE")},
        {QStringLiteral("H"), QStringLiteral("HH")},
        {QStringLiteral("I"), QStringLiteral("hh")},
        {QStringLiteral("M"), QStringLiteral("mm")},
        {QStringLiteral("S"), QStringLiteral("ss")},
        {QStringLiteral("p"), QStringLiteral("a")},
    };
    return codes;
}

} // namespace DateMacro
