#include "Platform/Fake/FakeFrontApplicationService.h"

namespace Platform {

bool FakeFrontApplicationService::activate(const FrontApplication &application, quint32 serverTime)
{
    m_activations.append(Activation{application, serverTime});
    setFrontApplication(application);
    return true;
}

void FakeFrontApplicationService::setFrontApplication(const FrontApplication &application)
{
    const bool switched = application.bundleIdentifier != m_front.bundleIdentifier || application.pid != m_front.pid;
    m_front = application;
    if (switched)
        Q_EMIT frontApplicationChanged(m_front);
}

} // namespace Platform
