#include "Menus/MenuMnemonics.h"

#include <QSet>

#include <optional>

namespace MenuMnemonics {

namespace {

bool startsWord(const QString &title, qsizetype index)
{
    return index == 0 || !title[index - 1].isLetterOrNumber();
}

std::optional<qsizetype> pick(const QString &title, const QSet<char16_t> &taken)
{
    const auto isFree = [&](qsizetype index) {
        return title[index].isLetterOrNumber() && !taken.contains(title[index].toCaseFolded().unicode());
    };
    // The first word's first letter, then the first letters of the other words, then any.
    for (qsizetype index = 0; index < title.size(); ++index) {
        if (title[index].isLetterOrNumber()) {
            if (isFree(index))
                return index;
            break;
        }
    }
    for (qsizetype index = 0; index < title.size(); ++index) {
        if (startsWord(title, index) && isFree(index))
            return index;
    }
    for (qsizetype index = 0; index < title.size(); ++index) {
        if (isFree(index))
            return index;
    }
    return std::nullopt;
}

} // namespace

QStringList assign(const QStringList &titles)
{
    QSet<char16_t> taken;
    QStringList texts;
    for (const QString &title : titles) {
        const std::optional<qsizetype> letter = pick(title, taken);
        QString text;
        for (qsizetype index = 0; index < title.size(); ++index) {
            if (letter && index == *letter) {
                text += u'&';
                taken.insert(title[index].toCaseFolded().unicode());
            }
            text += title[index];
            if (title[index] == u'&')
                text += u'&';
        }
        texts.append(text);
    }
    return texts;
}

QString plain(const QString &menuText)
{
    QString text;
    for (qsizetype index = 0; index < menuText.size(); ++index) {
        if (menuText[index] == u'&' && index + 1 < menuText.size())
            ++index;
        text += menuText[index];
    }
    return text;
}

} // namespace MenuMnemonics
