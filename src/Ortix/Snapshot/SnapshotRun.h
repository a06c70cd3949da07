#pragma once

#include "Snapshot/SnapshotShot.h"
#include "Snapshot/Snapshotter.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <memory>

// One snapshot run: seeds the sample library, then shows each shot's window off screen in its
// palette, theme and language, captures it a moment later into the output folder and puts it
// away, strictly one after the other; at the end writes the status menu's dump and the tray
// icons' strip. It never ends the process itself: finished() tells the caller how it went.
class SnapshotRun : public QObject
{
    Q_OBJECT

public:
    // Windows lay out, load their symbols and settle their focus before they are captured.
    static constexpr std::chrono::milliseconds defaultCaptureDelay{1200};
    static const QString menuDumpFileName;   // "09-menubar-menu.txt"
    static const QString menuIconsFileName;  // "18-menubar-icon.png"

    SnapshotRun(Store &store, LocalizationManager &loc, AppearanceSettings &appearance, const QString &folder,
                bool siteSet, std::optional<AppLanguage> languageOverride, Snapshotter::MenuDump menuDump,
                QObject *parent = nullptr);
    ~SnapshotRun() override;

    QString folder() const { return m_folder; }
    // The shots in run order, the language override applied.
    const QList<SnapshotShot> &shots() const { return m_shots; }
    void setCaptureDelay(std::chrono::milliseconds delay) { m_captureDelay = delay; }
    // What the manager window's shots are made of; without the monitor they are skipped, without
    // the page maker the settings shots show the page's empty placeholder.
    void setManagerParts(Snapshotter::ManagerParts parts) { m_manager = std::move(parts); }

    // Makes the folder, seeds the library and starts the chain; returns before the first capture.
    void start();

Q_SIGNALS:
    // Every file is written (`error` empty), or the first thing that failed, in one line.
    void finished(const QString &error);

private:
    void next();
    void render(const SnapshotShot &shot);
    QWidget *makeManagerWindow(const SnapshotShot::Window &window);
    void capture(const SnapshotShot &shot);
    void putAway(const SnapshotShot &shot);
    void finish();
    void write(const QString &fileName, const QByteArray &data);
    void fail(const QString &error);

    Store &m_store;
    LocalizationManager &m_loc;
    AppearanceSettings &m_appearance;
    const QString m_folder;
    const bool m_siteSet;
    Snapshotter::MenuDump m_menuDump;
    Snapshotter::ManagerParts m_manager;
    QList<SnapshotShot> m_shots;
    qsizetype m_next = 0;
    std::chrono::milliseconds m_captureDelay = defaultCaptureDelay;
    // The window on show: owned here (onboarding, quick add) or by its panel (search, fill-in).
    std::unique_ptr<QWidget> m_ownedWindow;
    QPointer<QWidget> m_window;
    QString m_error;
    bool m_finished = false;
};
