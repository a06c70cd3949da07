#include "Platform/Fake/FakeFrontApplicationService.h"

namespace Platform {

bool FakeFrontApplicationService::activate(const FrontApplication &application, quint32 serverTime)
{
    m_activations.append(Activation{application, serverTime});
    if (!m_ignoresActivations)
        setFrontApplication(application);
    return true;
}

bool FakeFrontApplicationService::focusDirectly(const FrontApplication &application)
{
    m_directFocus.append(application);
    if (!m_refusesDirectFocus)
        setFrontApplication(application);
    return true;
}

void FakeFrontApplicationService::setFrontApplication(const FrontApplication &application)
{
    const bool switched = application.windowClass != m_front.windowClass || application.pid != m_front.pid;
    m_front = application;
    if (switched)
        Q_EMIT frontApplicationChanged(m_front);
}

} // namespace Platform
