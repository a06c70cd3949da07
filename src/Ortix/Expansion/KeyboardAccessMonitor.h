#pragma once

#include "Platform/InputAccessService.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>

class DesktopNotifications;
class LocalizationManager;

// Whether the program can watch and type keys right now: what another desktop calls the
// accessibility permission. Here it is granted by the session itself (an X11 display with
// XInput 2.1, XTEST and XKB, and not Wayland), so nothing can be asked of the user but to change
// sessions; "opening the settings" opens a help page that says so.
//
// Once started, the answer is polled every 2 s, unless the service says it cannot change while the
// program runs (an idle program then never wakes for it); each change is logged. The application delegate
// posts the missing-access notice; it is withdrawn as soon as access is back, and a click on it
// opens the help page.
//
// Main thread only.
class KeyboardAccessMonitor : public QObject
{
    Q_OBJECT
    // Every assignment is announced, also of an unchanged value (start() assigns the current one).
    Q_PROPERTY(bool isGranted READ isGranted NOTIFY isGrantedChanged)

public:
    // The identifier of the missing-access notice.
    static const QString missingNotificationIdentifier;   // "ortix.accessibility.missing"
    static constexpr std::chrono::milliseconds pollInterval{2000};

    // Reads the current answer; neither polls nor listens to notices before start().
    KeyboardAccessMonitor(Platform::InputAccessService &access, const LocalizationManager &loc,
                         const QDBusConnection &bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
    ~KeyboardAccessMonitor() override;

    bool isGranted() const { return m_isGranted; }

    // With forceGranted (snapshot mode) the answer is true from now on and nothing is polled.
    // Otherwise the answer is read again, polling (re)starts where the answer can change, and clicks
    // on the notice are heard.
    void start(bool forceGranted);
    bool isPolling() const { return m_poll.isActive(); }

    // One poll: a changed answer is published and logged; access coming back withdraws the notice.
    void refresh();

    // Posts the missing-access notice (replacing an earlier one). The texts arrive localized.
    void notifyMissing(const QString &title, const QString &body);

    // What the permission banner, the settings page and onboarding call: logs who asked and
    // opens the help page. `reason` is a short word naming the caller.
    void requestAndOpenSettings(const QString &reason);

    // Opens the help page, telling what is missing right now.
    bool openKeyboardAccessHelp() const;

    // There is no stored grant to clear here: access belongs to the session. Kept so the "reset
    // and try again" paths read the same on every desktop; they open the help page next.
    static void resetKeyboardAccessGrant() {}

Q_SIGNALS:
    void isGrantedChanged(bool granted);

private:
    void setGranted(bool granted);

    Platform::InputAccessService &m_access;
    const LocalizationManager &m_loc;
    DesktopNotifications *m_notifications = nullptr;
    QTimer m_poll;
    bool m_isGranted = false;
    bool m_listening = false;
};
