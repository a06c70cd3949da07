#include "Snapshot/OffscreenNotices.h"

#include <QtGlobal>

#include <cstdio>

namespace OffscreenNotices {

namespace {

// What Qt's platform window says for the features the offscreen plugin leaves out. Fonts,
// services and the rest are not among them: their notices may explain a wrong picture.
constexpr const char *windowFeatures[] = {
    "setParent!",
    "raise()",
    "lower()",
    "propagateSizeHints()",
    "setting window opacity",
    "setting window masks",
    "grabbing the keyboard",
    "grabbing the mouse",
};

// The tray icon listens for the panel's embedding window, a signal only the X11 platform has.
constexpr const char *trayEmbeddingNotice =
    "QObject::connect: No such signal QPlatformNativeInterface::systemTrayWindowChanged(QScreen*)";

QtMessageHandler previousHandler = nullptr;

void filter(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && isWindowManagementNotice(message))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

bool isWindowManagementNotice(const QString &message)
{
    if (message == QLatin1StringView(trayEmbeddingNotice))
        return true;
    static const QString lead = QStringLiteral("This plugin does not support ");
    if (!message.startsWith(lead))
        return false;
    const QStringView feature = QStringView(message).mid(lead.size());
    for (const char *known : windowFeatures) {
        if (feature == QLatin1StringView(known))
            return true;
    }
    return false;
}

void silence()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    previousHandler = qInstallMessageHandler(filter);
}

} // namespace OffscreenNotices
