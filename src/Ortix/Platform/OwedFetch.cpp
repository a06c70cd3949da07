#include "Platform/OwedFetch.h"

#include <utility>

namespace Platform {

OwedFetch::OwedFetch(quint32 targetWindow, quint32 resourceIdMask, QString text)
    : m_client(targetWindow & ~resourceIdMask)
    , m_resourceIdMask(resourceIdMask)
    , m_text(std::move(text))
{
}

bool OwedFetch::isOwedTo(quint32 requestorWindow) const
{
    return m_text && requestorWindow != 0 && (requestorWindow & ~m_resourceIdMask) == m_client;
}

QString OwedFetch::pay()
{
    return std::exchange(m_text, std::nullopt).value_or(QString());
}

} // namespace Platform
