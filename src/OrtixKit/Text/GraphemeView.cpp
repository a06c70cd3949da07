#include "Text/GraphemeView.h"

#include "Text/ClusterBoundary.h"
#include "Text/Text.h"

#include <algorithm>

GraphemeView::GraphemeView(QStringView text)
    : m_text(text)
{
    auto starts = std::make_shared<QList<qsizetype>>();
    starts->reserve(text.size() + 1);
    const auto addStretch = [&](qsizetype from, qsizetype to) {
        if (to - from == 1) {
            starts->append(from);
            return;
        }
        const QStringView stretch = text.sliced(from, to - from);
        Text::visitGraphemes(stretch, [&](QStringView cluster) {
            starts->append(cluster.data() - text.data());
            return true;
        });
    };
    qsizetype stretchStart = 0;
    for (qsizetype i = 1; i < text.size(); ++i) {
        // The walk over mostly ASCII text costs a comparison per character.
        if (Text::isSureBoundary(text, i)) {
            addStretch(stretchStart, i);
            stretchStart = i;
        }
    }
    if (stretchStart < text.size())
        addStretch(stretchStart, text.size());
    starts->append(text.size());
    m_count = starts->size() - 1;
    m_starts = std::move(starts);
}

GraphemeView::GraphemeView(QStringView text, std::shared_ptr<const QList<qsizetype>> starts,
                           qsizetype first, qsizetype count)
    : m_text(text), m_starts(std::move(starts)), m_first(first), m_count(count)
{
}

bool GraphemeView::isChar(qsizetype i, char16_t c) const
{
    if (i < 0 || i >= m_count)
        return false;
    const qsizetype at = start(i);
    return start(i + 1) - at == 1 && m_text[at] == QChar(c);
}

bool GraphemeView::matchesAt(qsizetype i, QLatin1StringView marker) const
{
    if (i < 0 || i + marker.size() > m_count)
        return false;
    for (qsizetype k = 0; k < marker.size(); ++k) {
        if (!isChar(i + k, char16_t(static_cast<unsigned char>(marker[k].toLatin1()))))
            return false;
    }
    return true;
}

qsizetype GraphemeView::indexOf(QLatin1StringView marker, qsizetype from) const
{
    for (qsizetype i = std::max<qsizetype>(from, 0); i + marker.size() <= m_count; ++i) {
        if (matchesAt(i, marker))
            return i;
    }
    return -1;
}

GraphemeView GraphemeView::mid(qsizetype from, qsizetype to) const
{
    from = std::clamp<qsizetype>(from, 0, m_count);
    to = std::clamp<qsizetype>(to, from, m_count);
    return GraphemeView(m_text, m_starts, m_first + from, to - from);
}

QStringView GraphemeView::view() const
{
    return m_text.sliced(start(0), start(m_count) - start(0));
}

QStringView GraphemeView::viewFrom(qsizetype i) const
{
    return mid(i).view();
}
