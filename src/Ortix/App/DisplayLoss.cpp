#include "App/DisplayLoss.h"

#include "Platform/X11/X11Connection.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <utility>

namespace {

DisplayLoss *watching = nullptr;
QtMessageHandler previousHandler = nullptr;

void passOn(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (previousHandler) {
        previousHandler(type, context, message);
        return;
    }
    const QByteArray line = qFormatLogMessage(type, context, message).toLocal8Bit();
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
}

} // namespace

// Qt ends the process right after this message returns, so the handler ends it first, its way.
void DisplayLoss::handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    passOn(type, context, message);
    DisplayLoss *loss = watching;
    if (!loss || type == QtDebugMsg || type == QtInfoMsg || !isConnectionBrokenMessage(message))
        return;
    if (QThread::currentThread() == loss->thread())
        loss->happened();
    else
        QMetaObject::invokeMethod(loss, [loss] { loss->happened(); }, Qt::BlockingQueuedConnection);
}

DisplayLoss::DisplayLoss(std::function<void()> end, QObject *parent)
    : QObject(parent)
    , m_end(std::move(end))
    , m_connection(std::make_unique<Platform::X11Connection>())
{
    Q_ASSERT(!watching);
    watching = this;
    previousHandler = qInstallMessageHandler(&DisplayLoss::handleMessage);
    connect(m_connection.get(), &Platform::X11Connection::lost, this, &DisplayLoss::happened);
}

DisplayLoss::~DisplayLoss()
{
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
    watching = nullptr;
}

bool DisplayLoss::isConnectionBrokenMessage(const QString &message)
{
    // Qt's xcb platform says this in both of its checks (its event reader and Xlib's I/O error
    // handler) before it calls exit(1).
    return message.startsWith(QStringLiteral("The X11 connection broke"));
}

void DisplayLoss::happened()
{
    // Saving at the end may bring Qt to notice too; the first notice ends the process.
    if (std::exchange(m_ending, true))
        return;
    m_end();
}
