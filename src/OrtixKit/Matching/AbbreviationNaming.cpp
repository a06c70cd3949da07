#include "Matching/AbbreviationNaming.h"

#include "Text/Text.h"

namespace AbbreviationNaming {

QString duplicate(const QString &base, const QSet<QString> &taken)
{
    if (base.isEmpty())
        return QString();
    // Abbreviations that differ only in normalisation are the same to the user and to the index.
    QSet<QString> used;
    used.reserve(taken.size());
    for (const QString &abbreviation : taken)
        used.insert(Text::canonical(abbreviation));
    const QString stem = Text::canonical(base);
    for (qsizetype number = 2;; ++number) {
        if (!used.contains(stem + QString::number(number)))
            return base + QString::number(number);
    }
}

} // namespace AbbreviationNaming
