// Fuzzes the shared text helpers: slicing by characters must never split or lose anything.
#include "Text/Text.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QStringList parts = Text::graphemes(text);
    if (parts.join(QString()) != text || parts.size() != Text::length(text))
        std::abort();
    const qsizetype half = parts.size() / 2;
    if (Text::left(text, half) + Text::right(text, parts.size() - half) != text)
        std::abort();
    if (Text::canonical(Text::canonical(text)) != Text::canonical(text))
        std::abort();
    (void)Text::lower(text);
    (void)Text::trimmed(text);
    return 0;
}
