#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>

class DirectoryWatcher;

// When to try a failed save of the library again: after a wait that doubles with every failure
// in a row (up to a limit), and soon after the folder of the library changes while the folder was
// the trouble (made writable again). A failure on a full disk waits for the wait alone: each of
// its own attempts changes the folder (a temporary file made and removed), and would call the
// next one at once.
class SaveRetry final : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds firstWait{1000};
    static constexpr std::chrono::milliseconds longestWait{15000};
    // How soon after a change of the folder the save is tried: a chmod or a remount comes with
    // a few reports in a row.
    static constexpr std::chrono::milliseconds afterFolderChange{200};

    explicit SaveRetry(QObject *parent = nullptr);
    ~SaveRetry() override;

    // A save failed; `watchFolder` (the folder of the library, or empty) is watched until the
    // next success.
    void failed(const QString &watchFolder);
    // A save succeeded, or saving is no longer this object's business (a block, another file).
    void stop();

    bool isWaiting() const { return m_timer.isActive(); }

Q_SIGNALS:
    void due();

private:
    QTimer m_timer;
    std::chrono::milliseconds m_nextWait = firstWait;
    // Watched on a thread of its own (the folder may be a slow one).
    std::unique_ptr<DirectoryWatcher> m_watcher;
};
