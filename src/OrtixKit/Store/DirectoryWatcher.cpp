#include "Store/DirectoryWatcher.h"

#include <QDir>
#include <QFileInfo>

DirectoryWatcher::DirectoryWatcher(const QString &directory, const QString &fileName, QObject *parent)
    : StoreWatching(parent)
    , m_directory(directory)
    , m_filePath(fileName.isEmpty() ? QString() : QDir(directory).filePath(fileName))
{
}

DirectoryWatcher::~DirectoryWatcher()
{
    stop();
}

void DirectoryWatcher::start()
{
    stop();
    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        followFolder();
        followFile();
        Q_EMIT changed();
    });
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this] {
        // A replaced or deleted file drops out of the watch; the replacement is followed anew.
        followFile();
        Q_EMIT changed();
    });
    followFolder();
    followFile();
}

void DirectoryWatcher::followFolder()
{
    // The folder is not made here: a sync folder that was removed or a volume not mounted must
    // not come back as an empty folder of ours. The nearest folder above it that exists is
    // watched instead, step by step down as the missing ones appear, so its return is seen.
    QString target = QDir::cleanPath(QFileInfo(m_directory).absoluteFilePath());
    while (!QFileInfo(target).isDir()) {
        const QString parent = QFileInfo(target).path();
        if (parent == target)
            return;
        target = parent;
    }
    const QStringList watched = m_watcher->directories();
    if (watched == QStringList{target})
        return;
    if (!watched.isEmpty())
        m_watcher->removePaths(watched);
    m_watcher->addPath(target);
}

void DirectoryWatcher::stop()
{
    delete m_watcher;
    m_watcher = nullptr;
}

void DirectoryWatcher::followFile()
{
    if (!m_watcher || m_filePath.isEmpty())
        return;
    if (QFileInfo(m_filePath).isFile() && !m_watcher->files().contains(m_filePath))
        m_watcher->addPath(m_filePath);
}
