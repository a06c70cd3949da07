#pragma once

#include <QCoreApplication>
#include <QSignalBlocker>
#include <QTimer>

#include <gtest/gtest.h>

// Snapshot mode, the quit commands and the session's end ask the application to exit. Outside
// QCoreApplication::exec() that request is remembered, and from then on every nested event loop
// (a dialog's exec(), a QSignalSpy's wait) returns at once, so in a suite run in one process the
// tests after it failed in ways that depended on their order: dialogs that never showed, signals
// never waited for. Entering and leaving the application's loop once after each test clears the
// request, as the program's own exec() does; the application's signals are held meanwhile so
// nothing takes it for the program quitting.
class PendingExitReset : public ::testing::EmptyTestEventListener
{
public:
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        if (!QCoreApplication::instance())
            return;
        const QSignalBlocker quiet(QCoreApplication::instance());
        QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
};
