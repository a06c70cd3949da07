#include "Store/SaveRetry.h"

#include "Store/DirectoryWatcher.h"

#include <algorithm>

SaveRetry::SaveRetry(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SaveRetry::due);
}

SaveRetry::~SaveRetry() = default;

void SaveRetry::failed(const QString &watchFolder)
{
    m_timer.start(m_nextWait);
    m_nextWait = std::min(m_nextWait * 2, longestWait);
    if (m_watcher && m_watcher->directory() != watchFolder)
        m_watcher.reset();
    if (!watchFolder.isEmpty() && !m_watcher) {
        m_watcher = std::make_unique<DirectoryWatcher>(watchFolder, QString());
        connect(m_watcher.get(), &StoreWatching::changed, this, [this] {
            if (m_timer.isActive() && m_timer.remainingTimeAsDuration() > afterFolderChange)
                m_timer.start(afterFolderChange);
        });
        m_watcher->start();
    }
}

void SaveRetry::stop()
{
    m_timer.stop();
    m_nextWait = firstWait;
    m_watcher.reset();
}
