#pragma once

#include <QDateTime>
#include <QObject>

#include <optional>

// The program's one connection to a software-update service, which the update items of the main
// and status menus and the settings page's About section reach through this object.
//
// This desktop has no such service: the program is updated with the rest of the system by the
// distribution's package manager. So there is never an updater behind this object and it stays
// inert for the life of the process: no check can start, no check has run, automatic updates are
// off, and "check now" only brings the program forward. Callers still go through it, so an
// updater would plug in here and nowhere else.
//
// Main thread only.
class AppUpdater final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool canCheck READ canCheck NOTIFY canCheckChanged)
    Q_PROPERTY(std::optional<QDateTime> lastCheck READ lastCheck NOTIFY lastCheckChanged)
    Q_PROPERTY(bool automatic READ automatic WRITE setAutomatic NOTIFY automaticChanged)

public:
    // The one instance, made on first use.
    static AppUpdater &shared();

    // Whether a check can start now; false without an updater.
    bool canCheck() const { return m_canCheck; }
    // When the last update check ran; none without an updater or before the first check.
    std::optional<QDateTime> lastCheck() const { return m_lastCheck; }

    // Automatic checking and downloading, switched together; false without an updater.
    bool automatic() const;
    // Announces the change first, so switches showing the value read it again; without an updater
    // the value goes nowhere and reads back false.
    void setAutomatic(bool automatic);

public Q_SLOTS:
    // Brings the program forward; with an updater it would then check for updates.
    void checkNow();

Q_SIGNALS:
    void canCheckChanged(bool canCheck);
    void lastCheckChanged(const std::optional<QDateTime> &lastCheck);
    void automaticChanged();

private:
    AppUpdater();

    bool m_canCheck = false;
    std::optional<QDateTime> m_lastCheck;
};
