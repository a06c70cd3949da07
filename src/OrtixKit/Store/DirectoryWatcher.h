#pragma once

#include "Store/StoreWatching.h"

#include <QString>
#include <QThread>

// Watches the folder of the library file (inotify through QFileSystemWatcher) and reports every
// change of its entries: a sync client or another copy of the program replacing the file, a file
// created, renamed or deleted; while the folder is missing, the changes of the nearest folder
// above it. It also watches the file itself, because an editor or a script that rewrites the
// file in place changes no entry of the folder.
//
// The watching runs on a thread of its own: following the folder asks the file system (is it
// there, is the file there) after every change, and on a slow or hanging sync folder each answer
// can take seconds that the main thread must not wait. Reports reach this object's thread.
class DirectoryWatcher final : public StoreWatching {
    Q_OBJECT

public:
    // An empty `fileName` watches the folder alone.
    DirectoryWatcher(const QString &directory, const QString &fileName, QObject *parent = nullptr);
    ~DirectoryWatcher() override;

    // A missing folder is not created: the nearest existing folder above it is watched until it
    // appears. A folder that cannot be watched leaves the watcher silent, without an error. The
    // watch is set up on the watcher's thread after start() returns: watching() says when, and
    // again each time the watch moves between the folder and the ones above it.
    void start() override;
    void stop() override;

    QString directory() const { return m_directory; }

private:
    class Follower;

    QString m_directory;
    QString m_filePath;
    QThread m_thread;
    Follower *m_follower = nullptr;
    // Reports of a follower that was stopped may still be on their way: they are dropped.
    quint64 m_generation = 0;
};
