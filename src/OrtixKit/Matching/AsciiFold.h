#pragma once

#include <QString>
#include <QStringView>

// Most texts fold (lower and compose) to themselves with their ASCII capitals lowered: English,
// and also "café", "привет" or "Straße" as usually written. The search reads such texts where
// they are, comparing them unit by unit with their ASCII capitals lowered, instead of keeping a
// folded copy of each.
namespace AsciiFold {

// Whether `folded`, the lowered and composed form of `text`, is `text` with its ASCII capitals
// lowered and nothing else changed.
bool isAsciiLowering(QStringView text, QStringView folded);

// `text` with its ASCII capitals lowered; the same data when it has none.
QString lowered(const QString &text);

// Looks for one needle in many texts, each compared with its ASCII capitals lowered. The needle is
// expected folded: a capital in it matches nothing. It must outlive the finder.
class Finder {
public:
    explicit Finder(QStringView needle);

    // The first position at or after `from` where `text`, its ASCII capitals lowered, holds the
    // needle as plain code units, or -1.
    qsizetype indexIn(QStringView text, qsizetype from = 0) const;

private:
    QStringView m_needle;
    // The unit looked for first, its place in the needle, and the bits OR-ed into the text's
    // units before they are compared with it.
    qsizetype m_anchor = 0;
    char16_t m_unit = 0;
    char16_t m_bits = 0;
};

inline qsizetype indexOf(QStringView text, QStringView needle, qsizetype from = 0)
{
    return Finder(needle).indexIn(text, from);
}

} // namespace AsciiFold
