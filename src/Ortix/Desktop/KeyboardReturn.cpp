#include "Desktop/KeyboardReturn.h"

#include "Logging/Log.h"
#include "Platform/FrontApplicationService.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

namespace KeyboardReturn {
namespace {

using Platform::FrontApplication;
using Platform::FrontApplicationService;

// "Now" for the X server: the panel took the focus, and the user typed in it, after the key that
// opened it, so that key's time is older than the server's last focus change and a focus request
// carrying it would be ignored without a word.
constexpr quint32 currentTime = 0;

bool holdsKeyboard(const FrontApplicationService &service, const FrontApplication &application)
{
    return service.frontApplication().windowId == application.windowId && service.hasKeyboardFocus(application);
}

} // namespace

void giveBack(FrontApplicationService &service, const FrontApplication &application, QObject *context,
              std::function<void(bool reached)> done, const Timing &timing)
{
    service.activate(application, currentTime);
    auto *poll = new QTimer(context);
    poll->setInterval(timing.poll);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    auto askedDirectly = std::make_shared<bool>(false);
    QObject::connect(poll, &QTimer::timeout, context,
                     [poll, clock, askedDirectly, timing, application, done = std::move(done),
                      service = QPointer<FrontApplicationService>(&service)] {
                         const auto finish = [&](bool reached) {
                             poll->stop();
                             poll->deleteLater();
                             done(reached);
                         };
                         if (!service) {
                             finish(false);
                             return;
                         }
                         if (holdsKeyboard(*service, application)) {
                             finish(true);
                             return;
                         }
                         const std::chrono::milliseconds waited{clock->elapsed()};
                         if (!*askedDirectly && waited >= timing.windowManagerWait) {
                             *askedDirectly = true;
                             Log::write(QStringLiteral("focus not back from the window manager — setting it directly"));
                             service->focusDirectly(application);
                             service->activate(application, currentTime);
                         } else if (waited >= timing.windowManagerWait + timing.directWait) {
                             finish(false);
                         }
                     });
    poll->start();
}

} // namespace KeyboardReturn
