#include "Store/DirectoryWatcher.h"

#include "Store/PrivateFiles.h"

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
    PrivateFiles::makeFolder(m_directory);
    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        followFile();
        Q_EMIT changed();
    });
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this] {
        // A replaced or deleted file drops out of the watch; the replacement is followed anew.
        followFile();
        Q_EMIT changed();
    });
    if (QFileInfo(m_directory).isDir())
        m_watcher->addPath(m_directory);
    followFile();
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
