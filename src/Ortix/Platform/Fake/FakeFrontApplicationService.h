#pragma once

#include "Platform/FrontApplicationService.h"

#include <QList>
#include <QSet>

namespace Platform {

// For tests: the front application is whatever the test sets; activations are recorded and bring
// the application to the front.
class FakeFrontApplicationService final : public FrontApplicationService {
    Q_OBJECT

public:
    struct Activation {
        FrontApplication application;
        quint32 serverTime = 0;

        bool operator==(const Activation &) const = default;
    };

    using FrontApplicationService::FrontApplicationService;

    FrontApplication frontApplication() const override { return m_front; }
    bool activate(const FrontApplication &application, quint32 serverTime) override;
    // Recorded apart from the activations; brings the application to the front.
    bool focusDirectly(const FrontApplication &application) override;

    // Emits frontApplicationChanged when the class or the process differs from the last one.
    void setFrontApplication(const FrontApplication &application);

    QList<Activation> activations() const { return m_activations; }
    QList<FrontApplication> directFocus() const { return m_directFocus; }

    // A window manager that does not answer: activations are recorded and change nothing.
    void setIgnoresActivations(bool ignores) { m_ignoresActivations = ignores; }
    // A window that will not take the keyboard: direct focus is recorded and changes nothing.
    void setRefusesDirectFocus(bool refuses) { m_refusesDirectFocus = refuses; }

    // Stopped as the test says, whatever the process table holds.
    bool isStopped(const FrontApplication &application) const override
    {
        return application.pid && m_stoppedPids.contains(*application.pid);
    }
    void setStopped(qint32 pid, bool stopped)
    {
        if (stopped)
            m_stoppedPids.insert(pid);
        else
            m_stoppedPids.remove(pid);
    }

    QStringList openWindowClasses() const override { return m_openWindowClasses; }
    void setOpenWindowClasses(const QStringList &classes) { m_openWindowClasses = classes; }

private:
    FrontApplication m_front;
    QList<Activation> m_activations;
    QList<FrontApplication> m_directFocus;
    bool m_ignoresActivations = false;
    bool m_refusesDirectFocus = false;
    QStringList m_openWindowClasses;
    QSet<qint32> m_stoppedPids;
};

} // namespace Platform
