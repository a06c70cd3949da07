#include "Expansion/PasteRuns.h"

#include <utility>

namespace PasteRuns {

QList<Run> split(const QString &text)
{
    QList<Run> runs;
    QString pending;
    const auto flush = [&] {
        if (!pending.isEmpty())
            runs.append({std::exchange(pending, {}), 0});
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() >= 0x20) {
            pending.append(c);
            continue;
        }
        flush();
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            runs.append({{}, returnKey});
        } else if (c == u'\t') {
            runs.append({{}, tabKey});
        }
    }
    flush();
    return runs;
}

} // namespace PasteRuns
