#pragma once

#include <QObject>
#include <QString>

// The process-wide hub through which windows hand each other commands and news, one signal per
// notification name. Posting carries no object and no payload: a receiver reads whatever state
// it needs from the shared objects it already holds.
//
// Signals are emitted on the thread that posts (the main thread in the program); connect with
// the default connection type so that a receiver living elsewhere still runs on its own thread.
class Notifications : public QObject
{
    Q_OBJECT

public:
    // "ortix.command.newSnippet": the library page starts a new snippet.
    static const QString newSnippetCommand;
    // "ortix.command.focusSearch": the library page puts the cursor in its search field.
    static const QString focusSearchCommand;
    // "ortix.command.openSettings": the main window shows its settings page.
    static const QString openSettingsCommand;
    // "ortix.command.showLibrary": the main window shows its library page.
    static const QString showLibraryCommand;
    // "ortix.language.changed": the interface language changed and its texts are in place.
    static const QString languageChangedNotification;

    // The one hub of the process, made on first use.
    static Notifications &defaultCenter();

    explicit Notifications(QObject *parent = nullptr);

    // Emits the signal of `name`; false, and nothing emitted, for a name that has none.
    bool post(const QString &name);

Q_SIGNALS:
    void newSnippetRequested();
    void focusSearchRequested();
    void openSettingsRequested();
    void showLibraryRequested();
    void languageChanged();
};
