#pragma once

#include "Store/StoreWatching.h"

#include <QFileSystemWatcher>
#include <QString>

// Watches the folder of the library file (inotify through QFileSystemWatcher) and reports every
// change of its entries: a sync client or another copy of the program replacing the file, a file
// created, renamed or deleted. It also watches the file itself, because an editor or a script that
// rewrites the file in place changes no entry of the folder.
class DirectoryWatcher final : public StoreWatching {
    Q_OBJECT

public:
    DirectoryWatcher(const QString &directory, const QString &fileName, QObject *parent = nullptr);
    ~DirectoryWatcher() override;

    // Creates the folder when it is missing. A folder that cannot be created or watched leaves the
    // watcher silent, without an error.
    void start() override;
    void stop() override;

    QString directory() const { return m_directory; }

private:
    void followFile();

    QString m_directory;
    QString m_filePath;
    QFileSystemWatcher *m_watcher = nullptr;
};
