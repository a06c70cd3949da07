#include "Panels/QuickAddText.h"

namespace QuickAddText {

bool isTooLong(QStringView text)
{
    // Every UTF-16 unit takes one to three bytes of UTF-8: most texts are settled without
    // encoding them.
    if (text.size() > maximumBytes)
        return true;
    if (text.size() * 3 <= maximumBytes)
        return false;
    return text.toUtf8().size() > maximumBytes;
}

bool isEditable(QStringView text)
{
    return fitsLayout(text, editableLength, longestEditableLine);
}

bool fitsLayout(QStringView text, qsizetype length, qsizetype longestLine)
{
    if (text.size() > length)
        return false;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text.at(i) == u'\n' || text.at(i) == u'\r') {
            if (i - lineStart > longestLine)
                return false;
            lineStart = i + 1;
        }
    }
    return true;
}

QString excerpt(QStringView text)
{
    qsizetype length = std::min(text.size(), excerptLength);
    if (length > 0 && length < text.size() && text.at(length - 1).isHighSurrogate())
        --length;
    return text.first(length).toString();
}

} // namespace QuickAddText
