#include "Store/DirectoryWatcher.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>

// Lives on the watcher's thread: every question to the file system is asked there.
class DirectoryWatcher::Follower final : public QObject {
    Q_OBJECT

public:
    Follower(const QString &directory, const QString &filePath)
        : m_directory(directory)
        , m_filePath(filePath)
    {
    }

    void begin()
    {
        m_watcher = new QFileSystemWatcher(this);
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
            const bool moved = followFolder();
            followFile();
            Q_EMIT changed();
            if (moved)
                Q_EMIT watching();
        });
        connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this] {
            // A replaced or deleted file drops out of the watch; the replacement is followed anew.
            followFile();
            Q_EMIT changed();
        });
        followFolder();
        followFile();
        Q_EMIT watching();
    }

Q_SIGNALS:
    void changed();
    void watching();

private:
    // Moves the watch to the library's folder, or to the nearest folder above it that exists;
    // true when it moved.
    bool followFolder()
    {
        // The folder is not made here: a sync folder that was removed or a volume not mounted
        // must not come back as an empty folder of ours. The nearest folder above it that exists
        // is watched instead, step by step down as the missing ones appear, so its return is seen.
        bool moved = false;
        QString target = nearestExistingFolder();
        while (!target.isEmpty()) {
            const QStringList watched = m_watcher->directories();
            if (watched == QStringList{target})
                return moved;
            if (!watched.isEmpty())
                m_watcher->removePaths(watched);
            moved = true;
            // A folder that exists and still cannot be watched (no permission, no inotify watch
            // left) leaves the watcher silent.
            const bool added = m_watcher->addPath(target);
            if (!added && QFileInfo(target).isDir())
                return moved;
            // Between the look and the watch the folder may have gone, or a missing one below it
            // come back: neither is reported to a watch that was not in place yet, so the
            // folders are looked at again until the watch sits where the look says it should.
            const QString now = nearestExistingFolder();
            if (added && now == target)
                return moved;
            target = now;
        }
        return moved;
    }

    QString nearestExistingFolder() const
    {
        QString target = QDir::cleanPath(QFileInfo(m_directory).absoluteFilePath());
        while (!QFileInfo(target).isDir()) {
            const QString parent = QFileInfo(target).path();
            if (parent == target)
                return QString();
            target = parent;
        }
        return target;
    }

    void followFile()
    {
        if (m_filePath.isEmpty())
            return;
        if (QFileInfo(m_filePath).isFile() && !m_watcher->files().contains(m_filePath))
            m_watcher->addPath(m_filePath);
    }

    const QString m_directory;
    const QString m_filePath;
    QFileSystemWatcher *m_watcher = nullptr;
};

DirectoryWatcher::DirectoryWatcher(const QString &directory, const QString &fileName, QObject *parent)
    : StoreWatching(parent)
    , m_directory(directory)
    , m_filePath(fileName.isEmpty() ? QString() : QDir(directory).filePath(fileName))
{
    m_thread.setObjectName(QStringLiteral("ortix.watcher"));
}

DirectoryWatcher::~DirectoryWatcher()
{
    // The thread finishes the question it is asking; the follower is deleted as the thread ends.
    stop();
    m_thread.quit();
    m_thread.wait();
}

void DirectoryWatcher::start()
{
    stop();
    if (!m_thread.isRunning())
        m_thread.start();
    m_follower = new Follower(m_directory, m_filePath);
    m_follower->moveToThread(&m_thread);
    connect(m_follower, &Follower::changed, this, [this, generation = m_generation] {
        if (generation == m_generation)
            Q_EMIT changed();
    });
    connect(m_follower, &Follower::watching, this, [this, generation = m_generation] {
        if (generation == m_generation)
            Q_EMIT watching();
    });
    QMetaObject::invokeMethod(m_follower, &Follower::begin, Qt::QueuedConnection);
}

void DirectoryWatcher::stop()
{
    ++m_generation;
    if (m_follower)
        m_follower->deleteLater();
    m_follower = nullptr;
}

#include "DirectoryWatcher.moc"
