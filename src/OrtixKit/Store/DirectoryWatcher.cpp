#include "Store/DirectoryWatcher.h"

#include "Store/FolderIdentity.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

// Lives on the watcher's thread: every question to the file system is asked there.
class DirectoryWatcher::Follower final : public QObject {
    Q_OBJECT

public:
    Follower(const QString &directory, const QString &filePath)
        : m_directory(directory)
        , m_filePath(filePath)
    {
    }

    ~Follower() override
    {
        if (m_mountTable >= 0)
            ::close(m_mountTable);
    }

    void begin()
    {
        m_watcher = new QFileSystemWatcher(this);
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &Follower::folderChanged);
        // A volume taken off the folder (a plain or a lazy unmount) leaves the path to a folder
        // of the same name beneath it, and a lazy one says nothing to the watch on the old
        // folder. The mount table says it: polling it reports each mount and unmount.
        m_mountTable = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
        if (m_mountTable >= 0) {
            auto *mounts = new QSocketNotifier(m_mountTable, QSocketNotifier::Exception, this);
            connect(mounts, &QSocketNotifier::activated, this, &Follower::mountsChanged);
        }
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
    // Every mount and unmount of the system comes here: only one that put another folder at the
    // watched path (or took it away) concerns the library.
    void mountsChanged()
    {
        if (!followFolder())
            return;
        followFile();
        Q_EMIT changed();
        Q_EMIT watching();
    }

    void folderChanged()
    {
        const bool moved = followFolder();
        followFile();
        Q_EMIT changed();
        if (moved)
            Q_EMIT watching();
    }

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
            // The same path can name another folder now (a volume mounted on it or taken off).
            const std::optional<FolderIdentity> identity = FolderIdentity::of(target);
            if (watched == QStringList{target} && identity == m_watchedIdentity)
                return moved;
            m_watchedIdentity = identity;
            if (!watched.isEmpty())
                m_watcher->removePaths(watched);
            // The file watched so far may be in the folder left behind.
            if (const QStringList files = m_watcher->files(); !files.isEmpty())
                m_watcher->removePaths(files);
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
    std::optional<FolderIdentity> m_watchedIdentity;
    int m_mountTable = -1;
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
