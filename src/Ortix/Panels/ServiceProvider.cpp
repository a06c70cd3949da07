#include "Panels/ServiceProvider.h"

#include "Logging/Log.h"
#include "Panels/QuickAddText.h"

#include <QDBusConnectionInterface>
#include <QTimer>

const QString ServiceProvider::serviceName = QStringLiteral("org.ortix.Ortix");
const QString ServiceProvider::objectPath = QStringLiteral("/");
const QString ServiceProvider::noTextMessage = QStringLiteral("No text was selected.");
const QString ServiceProvider::noTextError = QStringLiteral("org.ortix.Ortix.Error.NoTextSelected");
const QString ServiceProvider::tooLongMessage =
    QStringLiteral("The text is longer than %1 MB.").arg(QuickAddText::maximumMegabytes);
const QString ServiceProvider::tooLongError = QStringLiteral("org.ortix.Ortix.Error.TextTooLong");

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
    if (QuickAddText::isTooLong(text)) {
        if (calledFromDBus())
            sendErrorReply(tooLongError, tooLongMessage);
        return;
    }
    // The caller gets its answer first; the form opens from the event loop, once for all the calls
    // that arrive before it does.
    const bool scheduled = m_pending.has_value();
    m_pending = text;
    if (!scheduled)
        QTimer::singleShot(0, this, &ServiceProvider::deliverPending);
}

void ServiceProvider::deliverPending()
{
    if (!m_pending)
        return;
    const QString text = std::move(*m_pending);
    m_pending.reset();
    m_onText(text);
}
