#include "Store/SaveRetry.h"

#include <algorithm>

SaveRetry::SaveRetry(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SaveRetry::due);
}

void SaveRetry::failed(const QString &watchFolder)
{
    m_timer.start(m_nextWait);
    m_nextWait = std::min(m_nextWait * 2, longestWait);
    if (m_watcher && (watchFolder.isEmpty() || !m_watcher->directories().contains(watchFolder))) {
        delete m_watcher;
        m_watcher = nullptr;
    }
    if (!watchFolder.isEmpty() && !m_watcher) {
        m_watcher = new QFileSystemWatcher(this);
        m_watcher->addPath(watchFolder);
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
            if (m_timer.isActive() && m_timer.remainingTimeAsDuration() > afterFolderChange)
                m_timer.start(afterFolderChange);
        });
    }
}

void SaveRetry::stop()
{
    m_timer.stop();
    m_nextWait = firstWait;
    delete m_watcher;
    m_watcher = nullptr;
}
