#include "Text/StringFormat.h"

#include <QMetaType>

namespace {

// Positional numbers beyond this are taken for a typo, not for an argument anybody passes.
constexpr int largestArgumentNumber = 9999;

struct Token
{
    enum Type { NotAPlaceholder, Percent, Placeholder } type = NotAPlaceholder;
    int position = 0;   // 0 for a plain placeholder, which takes the next argument
    StringFormat::Kind kind = StringFormat::Kind::Object;
    qsizetype length = 1;   // code units from the "%" to the end of the token
};

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Reads the token that starts with the "%" at `start`.
Token readToken(const QString &format, qsizetype start)
{
    const qsizetype size = format.size();
    qsizetype i = start + 1;
    if (i < size && format[i] == u'%')
        return {Token::Percent, 0, StringFormat::Kind::Object, 2};

    Token token;
    if (i < size && isDigit(format[i]) && format[i] != u'0') {
        int number = 0;
        while (i < size && isDigit(format[i])) {
            number = number * 10 + (format[i].unicode() - u'0');
            if (number > largestArgumentNumber)
                return {};
            ++i;
        }
        if (i >= size || format[i] != u'$')
            return {};
        ++i;
        token.position = number;
    }
    // Integer length modifiers carry no meaning here: every integer prints in full.
    if (i < size && format[i] == u'l') {
        ++i;
        if (i < size && format[i] == u'l')
            ++i;
        if (i >= size || format[i] != u'd')
            return {};
    }
    if (i >= size)
        return {};
    if (format[i] == u'@')
        token.kind = StringFormat::Kind::Object;
    else if (format[i] == u'd')
        token.kind = StringFormat::Kind::Integer;
    else
        return {};
    token.type = Token::Placeholder;
    token.length = i + 1 - start;
    return token;
}

bool isSignedInteger(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool isUnsignedInteger(int typeId)
{
    switch (typeId) {
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

QString render(const QVariant &value, StringFormat::Kind kind, const QLocale &numbers)
{
    if (kind == StringFormat::Kind::Integer) {
        const int typeId = value.metaType().id();
        if (isSignedInteger(typeId))
            return numbers.toString(value.toLongLong());
        if (isUnsignedInteger(typeId))
            return numbers.toString(value.toULongLong());
    }
    return value.toString();
}

} // namespace

namespace StringFormat {

QString format(const QString &format, const QVariantList &arguments)
{
    // The C locale writes digits alone, without group separators.
    return StringFormat::format(format, arguments, QLocale::c());
}

QString format(const QString &format, const QVariantList &arguments, const QLocale &numbers)
{
    QString result;
    result.reserve(format.size());
    int nextArgument = 1;
    qsizetype copiedUpTo = 0;
    qsizetype i = format.indexOf(u'%');
    while (i >= 0) {
        result.append(QStringView(format).mid(copiedUpTo, i - copiedUpTo));
        const Token token = readToken(format, i);
        switch (token.type) {
        case Token::Percent:
            result.append(u'%');
            break;
        case Token::NotAPlaceholder:
            result.append(u'%');
            break;
        case Token::Placeholder: {
            const int number = token.position > 0 ? token.position : nextArgument++;
            if (number <= arguments.size())
                result.append(render(arguments.at(number - 1), token.kind, numbers));
            else
                result.append(QStringView(format).mid(i, token.length));
            break;
        }
        }
        copiedUpTo = i + token.length;
        i = format.indexOf(u'%', copiedUpTo);
    }
    result.append(QStringView(format).mid(copiedUpTo));
    return result;
}

QList<Placeholder> placeholders(const QString &format)
{
    QList<Placeholder> found;
    int nextArgument = 1;
    qsizetype i = format.indexOf(u'%');
    while (i >= 0) {
        const Token token = readToken(format, i);
        if (token.type == Token::Placeholder)
            found.append({token.position > 0 ? token.position : nextArgument++, token.kind});
        i = format.indexOf(u'%', i + token.length);
    }
    return found;
}

} // namespace StringFormat
