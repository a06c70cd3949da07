#pragma once

#include "Store/StoreWatching.h"

#include <QFileSystemWatcher>
#include <QString>

// Watches the folder of the library file (inotify through QFileSystemWatcher) and reports every
// change of its entries: a sync client or another copy of the program replacing the file, a file
// created, renamed or deleted; while the folder is missing, the changes of the nearest folder
// above it. It also watches the file itself, because an editor or a script that rewrites the
// file in place changes no entry of the folder.
class DirectoryWatcher final : public StoreWatching {
    Q_OBJECT

public:
    DirectoryWatcher(const QString &directory, const QString &fileName, QObject *parent = nullptr);
    ~DirectoryWatcher() override;

    // A missing folder is not created: the nearest existing folder above it is watched until it
    // appears. A folder that cannot be watched leaves the watcher silent, without an error.
    void start() override;
    void stop() override;

    QString directory() const { return m_directory; }

private:
    void followFolder();
    void followFile();

    QString m_directory;
    QString m_filePath;
    QFileSystemWatcher *m_watcher = nullptr;
};
