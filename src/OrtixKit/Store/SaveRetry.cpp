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
        const auto soon = [this] {
            if (m_timer.isActive() && m_timer.remainingTimeAsDuration() > afterFolderChange)
                m_timer.start(afterFolderChange);
        };
        connect(m_watcher.get(), &StoreWatching::changed, this, soon);
        // The watch comes up a moment after the failure: a folder made writable meanwhile sends
        // no report, so the save is tried once as soon as the watch is in place.
        connect(m_watcher.get(), &StoreWatching::watching, this, soon);
        m_watcher->start();
    }
}

void SaveRetry::stop()
{
    m_timer.stop();
    m_nextWait = firstWait;
    m_watcher.reset();
}
