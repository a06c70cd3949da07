#pragma once

#include "Desktop/PortalFileChooser.h"

#include <QDBusConnection>
#include <QEventLoop>
#include <QObject>
#include <QVariantMap>

// Waits for the answer to one desktop portal request: the Response signal on the request object,
// or the end of the call that made it when that call failed.
class PortalRequestWait final : public QObject
{
    Q_OBJECT

public:
    explicit PortalRequestWait(const QDBusConnection &bus);
    ~PortalRequestWait() override;

    // Listens on the request object at `path`, and no longer on the one before.
    void listen(const QString &path);

    // Ends the wait with `answer`; the first answer stays.
    void finish(PortalFileChooser::Answer answer);

    // Runs an event loop of its own until an answer came.
    PortalFileChooser::Answer wait();

public Q_SLOTS:
    void respond(uint response, const QVariantMap &results);

private:
    void stopListening();

    QDBusConnection m_bus;
    QString m_path;
    QEventLoop m_loop;
    bool m_done = false;
    PortalFileChooser::Answer m_answer;
};
