#include "Desktop/PortalRequestWait.h"

#include <QStringList>
#include <QUrl>

namespace {

const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString responseSignal = QStringLiteral("Response");

// The portal's answers in a Response signal: 0 a choice, 1 cancelled by the user, 2 ended
// otherwise (Escape or the window's close button in several desktops' choosers).
constexpr uint responseSuccess = 0;

} // namespace

PortalRequestWait::PortalRequestWait(const QDBusConnection &bus)
    : m_bus(bus)
{
}

PortalRequestWait::~PortalRequestWait()
{
    stopListening();
}

void PortalRequestWait::listen(const QString &path)
{
    if (path == m_path)
        return;
    stopListening();
    m_path = path;
    m_bus.connect(QString(), m_path, requestInterface, responseSignal, this, SLOT(respond(uint, QVariantMap)));
}

void PortalRequestWait::finish(PortalFileChooser::Answer answer)
{
    if (m_done)
        return;
    m_done = true;
    m_answer = std::move(answer);
    m_loop.quit();
}

PortalFileChooser::Answer PortalRequestWait::wait()
{
    if (!m_done)
        m_loop.exec();
    return m_answer;
}

void PortalRequestWait::respond(uint response, const QVariantMap &results)
{
    // A chooser that answered at all was shown and closed by the user: whatever ended it, the
    // answer is theirs, and a second chooser opened behind it would ask again what they declined.
    if (response != responseSuccess) {
        finish({PortalFileChooser::Outcome::cancelled, {}});
        return;
    }
    const QStringList uris = results.value(QStringLiteral("uris")).toStringList();
    const QString path = uris.isEmpty() ? QString() : QUrl(uris.constFirst()).toLocalFile();
    if (path.isEmpty())
        finish({PortalFileChooser::Outcome::cancelled, {}});
    else
        finish({PortalFileChooser::Outcome::chosen, path});
}

void PortalRequestWait::stopListening()
{
    if (!m_path.isEmpty())
        m_bus.disconnect(QString(), m_path, requestInterface, responseSignal, this, SLOT(respond(uint, QVariantMap)));
    m_path.clear();
}
