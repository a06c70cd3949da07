#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// Quick add for other programs: the session bus service "org.ortix.Ortix" answers
// AddToOrtix(s) at "/" by opening the quick-add form with the text, so desktop shortcuts and
// scripts can send a selection, for example
//     dbus-send --session --type=method_call --dest=org.ortix.Ortix / org.ortix.Ortix.AddToOrtix string:"$(xsel -o)"
// An empty text is refused with the error "No text was selected." and opens nothing, and so is a
// text beyond quick add's cap (see QuickAddText). Calls that come faster than the form can open
// open it once, with the last text: a flood of calls leaves one form and one text in memory.
class ServiceProvider : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.ortix.Ortix")

public:
    static const QString serviceName;     // "org.ortix.Ortix"
    static const QString objectPath;      // "/"
    static const QString noTextMessage;   // "No text was selected."
    static const QString noTextError;     // the D-Bus error name of that answer
    static const QString tooLongMessage;  // "The text is longer than 4 MB."
    static const QString tooLongError;

    using TextHandler = std::function<void(const QString &text)>;

    // `onText` runs on the main thread, after the call has been answered.
    explicit ServiceProvider(TextHandler onText, QObject *parent = nullptr);

    // Publishes the object and claims the service name on `bus`. False, with a log line, when the
    // name is taken or the bus is not there; the rest of the program works without it.
    bool install(QDBusConnection bus = QDBusConnection::sessionBus());

public Q_SLOTS:
    Q_SCRIPTABLE void AddToOrtix(const QString &text);

private:
    void deliverPending();

    TextHandler m_onText;
    // The last text received and not yet handed on; the form opens once for a burst of calls.
    std::optional<QString> m_pending;
};
