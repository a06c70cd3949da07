#include "App/PlatformStartGuard.h"

#include <QByteArray>
#include <QList>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

struct HeldMessage {
    QtMsgType type;
    QByteArray file;
    int line;
    QByteArray function;
    QByteArray category;
    QString text;
};

QtMessageHandler previousHandler = nullptr;
// Threads Qt starts while the application object is made (the bus, for one) may log too.
std::mutex heldMutex;
QList<HeldMessage> *heldMessages = nullptr;
QByteArray failureText;

void holdMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg) {
        // Qt gives up on the display: what it held back would only repeat this in its own words.
        std::fwrite(failureText.constData(), 1, size_t(failureText.size()), stderr);
        std::fflush(stderr);
        std::_Exit(PlatformStartGuard::failureStatus);
    }
    const std::lock_guard lock(heldMutex);
    if (!heldMessages) {
        // A thread's message just after the guard ended goes out as usual.
        if (previousHandler)
            previousHandler(type, context, text);
        return;
    }
    heldMessages->append({type, QByteArray(context.file), context.line, QByteArray(context.function),
                          QByteArray(context.category), text});
}

// The value of a Qt option given as "-name value", "-name=value" or with two dashes.
QString optionValue(const QStringList &arguments, const QString &name)
{
    for (qsizetype index = 1; index < arguments.size(); ++index) {
        for (const QString &prefix : {QStringLiteral("-"), QStringLiteral("--")}) {
            const QString option = prefix + name;
            if (arguments[index] == option && index + 1 < arguments.size())
                return arguments[index + 1];
            if (arguments[index].startsWith(option + u'='))
                return arguments[index].mid(option.size() + 1);
        }
    }
    return {};
}

} // namespace

PlatformStartGuard::PlatformStartGuard(const QStringList &arguments, const QProcessEnvironment &environment)
{
    failureText = (failureLine(arguments, environment) + u'\n').toUtf8();
    heldMessages = new QList<HeldMessage>;
    previousHandler = qInstallMessageHandler(holdMessage);
}

PlatformStartGuard::~PlatformStartGuard()
{
    qInstallMessageHandler(previousHandler);
    QList<HeldMessage> held;
    {
        const std::lock_guard lock(heldMutex);
        held = std::move(*heldMessages);
        delete heldMessages;
        heldMessages = nullptr;
    }
    for (const HeldMessage &message : held) {
        const QMessageLogContext context(message.file.isEmpty() ? nullptr : message.file.constData(), message.line,
                                         message.function.isEmpty() ? nullptr : message.function.constData(),
                                         message.category.isEmpty() ? nullptr : message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
}

QString PlatformStartGuard::failureLine(const QStringList &arguments, const QProcessEnvironment &environment)
{
    QString platform = optionValue(arguments, QStringLiteral("platform"));
    if (platform.isEmpty())
        platform = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    // "xcb:offscreen" lists fall-backs; the first is the one asked for.
    platform = platform.section(u';', 0, 0).section(u':', 0, 0);
    if (!platform.isEmpty() && platform != QStringLiteral("xcb"))
        return QStringLiteral("ortix: cannot start: the display platform \u201c%1\u201d is not available").arg(platform);
    QString display = optionValue(arguments, QStringLiteral("display"));
    if (display.isEmpty())
        display = environment.value(QStringLiteral("DISPLAY"));
    if (display.isEmpty())
        return QStringLiteral("ortix: cannot start: no X11 display (DISPLAY is not set); Ortix runs in an X11 session");
    return QStringLiteral("ortix: cannot start: the X11 display \u201c%1\u201d cannot be opened").arg(display);
}
