#include "Panels/ServiceProvider.h"

#include "App/Log.h"

#include <QDBusConnectionInterface>
#include <QTimer>

const QString ServiceProvider::serviceName = QStringLiteral("org.ortix.Ortix");
const QString ServiceProvider::objectPath = QStringLiteral("/");
const QString ServiceProvider::noTextMessage = QStringLiteral("No text was selected.");
const QString ServiceProvider::noTextError = QStringLiteral("org.ortix.Ortix.Error.NoTextSelected");

ServiceProvider::ServiceProvider(TextHandler onText, QObject *parent)
    : QObject(parent)
    , m_onText(std::move(onText))
{
}

bool ServiceProvider::install(QDBusConnection bus)
{
    if (!bus.isConnected()) {
        Log::write(QStringLiteral("quick add service: no session bus"));
        return false;
    }
    if (!bus.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots)) {
        Log::write(QStringLiteral("quick add service: cannot publish ") + objectPath);
        return false;
    }
    if (!bus.registerService(serviceName)) {
        Log::write(QStringLiteral("quick add service: the name ") + serviceName + QStringLiteral(" is taken: ")
                   + bus.lastError().message());
        bus.unregisterObject(objectPath);
        return false;
    }
    return true;
}

void ServiceProvider::AddToOrtix(const QString &text)
{
    if (text.isEmpty()) {
        if (calledFromDBus())
            sendErrorReply(noTextError, noTextMessage);
        return;
    }
    // The caller gets its answer first; the form opens from the event loop.
    QTimer::singleShot(0, this, [this, text] { m_onText(text); });
}
