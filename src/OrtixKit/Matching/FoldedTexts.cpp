#include "Matching/FoldedTexts.h"

#include "Matching/AsciiFold.h"
#include "Text/Text.h"

#include <algorithm>

std::optional<QString> FoldedTexts::copyNeeded(const QString &text)
{
    const char16_t *units = QStringView(text).utf16();
    if (std::all_of(units, units + text.size(), [](char16_t unit) { return unit < 0x80; }))
        return std::nullopt;
    QString folded = Text::lowerCanonical(text);
    if (AsciiFold::isAsciiLowering(text, folded))
        return std::nullopt;
    return folded;
}

void FoldedTexts::append(qsizetype entry, const QString &text)
{
    if (const std::optional<QString> folded = copyNeeded(text)) {
        m_entries.push_back(entry);
        m_texts.append(*folded);
        m_starts.push_back(quint32(m_texts.size()));
    }
}

qsizetype FoldedTexts::firstCopyFrom(qsizetype entry) const
{
    return std::lower_bound(m_entries.cbegin(), m_entries.cend(), entry) - m_entries.cbegin();
}

std::optional<QStringView> FoldedTexts::copyOf(qsizetype entry) const
{
    const qsizetype copy = firstCopyFrom(entry);
    if (copy == qsizetype(m_entries.size()) || m_entries[size_t(copy)] != entry)
        return std::nullopt;
    return copyAt(copy);
}

void FoldedTexts::replace(qsizetype entry, const QString &text)
{
    const qsizetype copy = firstCopyFrom(entry);
    const bool had = copy < qsizetype(m_entries.size()) && m_entries[size_t(copy)] == entry;
    const std::optional<QString> folded = copyNeeded(text);
    if (folded) {
        TextBlock::splice(m_texts, m_starts, copy, *folded, !had);
        if (!had)
            m_entries.insert(m_entries.begin() + copy, entry);
    } else if (had) {
        TextBlock::unsplice(m_texts, m_starts, copy);
        m_entries.erase(m_entries.begin() + copy);
    }
}

void FoldedTexts::insert(qsizetype entry, const QString &text)
{
    for (auto it = m_entries.begin() + firstCopyFrom(entry); it != m_entries.end(); ++it)
        ++*it;
    replace(entry, text);
}

void FoldedTexts::remove(qsizetype entry)
{
    replace(entry, QString());
    for (auto it = m_entries.begin() + firstCopyFrom(entry); it != m_entries.end(); ++it)
        --*it;
}
