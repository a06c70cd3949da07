#pragma once

#include "Model/AppSettings.h"
#include "Matching/SearchHit.h"
#include "Matching/SnippetSearch.h"
#include "Support/SerialQueue.h"
#include "Model/Snippet.h"
#include "Model/SnippetGroup.h"
#include "Model/StoreData.h"
#include "Matching/StoreMatcher.h"
#include "Store/FolderIdentity.h"
#include "Store/SaveProblem.h"
#include "Store/StoreWatching.h"
#include "Store/UserDefaults.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QProcessEnvironment>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QTimeZone>
#include <QUuid>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

class SaveRetry;
class SnippetSearchIndex;
class TriggerCheckIndex;

// The one owner of the snippet library, in memory and on disk. Every window, panel and menu reads
// the library from here and every change goes through here. The published state (the properties
// below) changes only on the main thread; saves run on the "ortix.store.save" queue.
//
// On disk the library is one JSON document. Each save first proves that the file is still the one
// this store last loaded or saved (by its SHA-256 digest) and then replaces it atomically, both
// under the file's coordination lock; when another device or program changed the file meanwhile
// the save is refused and latched as the save block, and a remote change is published for the
// user to resolve. A library that failed to load, is not available, or was written by a newer
// schema is never written either.
class Store final : public QObject {
    Q_OBJECT

public:
    // ---- Nested types --------------------------------------------------------------------------

    using Matcher = StoreMatcher;

    // Why the library file failed to load, and where its untouched copy went.
    struct LoadFailure {
        QString message;                    // one line: the read or decoding error
        QString originalURL;                // the library file
        std::optional<QString> backupURL;   // the "store-unreadable-" copy; none when copying failed
        bool operator==(const LoadFailure &) const = default;
    };

    // The file changed outside while this device had unsaved edits.
    struct RemoteChange {
        QDateTime detectedAt;
        bool operator==(const RemoteChange &) const = default;
    };

    // What a save reports. Only `saved` means the document is on disk; the blocks are latched.
    struct SaveOutcome {
        struct Failed { QString message; bool operator==(const Failed &) const = default; };
        struct Saved { bool operator==(const Saved &) const = default; };
        struct BlockedByLoadFailure { bool operator==(const BlockedByLoadFailure &) const = default; };
        struct BlockedByRemoteChange { bool operator==(const BlockedByRemoteChange &) const = default; };
        struct BlockedByUnavailableLibrary {
            bool operator==(const BlockedByUnavailableLibrary &) const = default;
        };
        struct BlockedByNewerSchema { bool operator==(const BlockedByNewerSchema &) const = default; };

        using Value = std::variant<Failed, Saved, BlockedByLoadFailure, BlockedByRemoteChange,
                                   BlockedByUnavailableLibrary, BlockedByNewerSchema>;
        Value value;

        template <typename T>
        SaveOutcome(T alternative) : value(std::move(alternative)) {}

        template <typename T>
        bool is() const { return std::holds_alternative<T>(value); }
        template <typename T>
        const T *as() const { return std::get_if<T>(&value); }

        bool didSave() const { return is<Saved>(); }
        bool operator==(const SaveOutcome &) const = default;
    };

    // The result of resolving a remote change: the copy of the side that lost, and what happened.
    struct ConflictResolution {
        std::optional<QString> backupURL;
        SaveOutcome outcome = SaveOutcome::Saved{};
        bool operator==(const ConflictResolution &) const = default;
    };

    // The result of moving the library to another file.
    struct RelocationResult {
        bool success = false;
        std::optional<QString> backupURL;
        std::optional<QString> message;
        QString activeLocation;
        bool operator==(const RelocationResult &) const = default;
    };

    // What switching to another library file found there.
    struct RelocationLoad {
        struct LoadFailed { QString message; bool operator==(const LoadFailed &) const = default; };
        struct Blocked { SaveOutcome outcome; bool operator==(const Blocked &) const = default; };
        struct Clean { bool operator==(const Clean &) const = default; };
        struct Unavailable { bool operator==(const Unavailable &) const = default; };

        using Value = std::variant<LoadFailed, Blocked, Clean, Unavailable>;
        Value value;

        template <typename T>
        RelocationLoad(T alternative) : value(std::move(alternative)) {}

        template <typename T>
        bool is() const { return std::holds_alternative<T>(value); }
        template <typename T>
        const T *as() const { return std::get_if<T>(&value); }

        bool operator==(const RelocationLoad &) const = default;
    };

    // Another version of the library file that a sync client kept beside it.
    struct ConflictVersion {
        QString id;
        QString url;
        std::optional<QDateTime> modificationDate;

        ConflictVersion(const QString &url, const std::optional<QDateTime> &modificationDate)
            : id(url), url(url), modificationDate(modificationDate) {}
        bool operator==(const ConflictVersion &) const = default;
    };

    // The state of the library file on disk: the lowercase hexadecimal SHA-256 of its bytes, no
    // file, or a file that failed to read.
    struct FileDigest {
        struct Sha { QString hex; bool operator==(const Sha &) const = default; };
        struct Absent { bool operator==(const Absent &) const = default; };
        struct Unreadable { bool operator==(const Unreadable &) const = default; };

        using Value = std::variant<Sha, Absent, Unreadable>;
        Value value = Absent{};

        FileDigest() = default;
        template <typename T>
        FileDigest(T alternative) : value(std::move(alternative)) {}

        template <typename T>
        bool is() const { return std::holds_alternative<T>(value); }

        // The digest of the file at `path` now, from a plain read: the callers either hold the
        // file's coordination lock already or only compare the result with a saved digest.
        static FileDigest ofFile(const QString &path);

        bool operator==(const FileDigest &) const = default;
    };

    // Where the library file is. A user-chosen or synced file is expected to exist: when it is
    // missing it is reported unavailable and never replaced by an empty library.
    struct Location {
        QString fileURL;
        bool expectsExistingLibrary = false;
        bool operator==(const Location &) const = default;
    };

    // The user-defaults keys of per-device state.
    struct DeviceStateKey {
        static inline const QString expansionCount = QStringLiteral("Ortix.device.expansionCount");
        static inline const QString didFinishOnboarding =
            QStringLiteral("Ortix.device.didFinishOnboarding");
        static inline const QString expansionEnabled =
            QStringLiteral("Ortix.device.expansionEnabled");
        static inline const QString storeLocationPath = QStringLiteral("Ortix.storeLocationPath");
    };

    // Makes the watcher of a library file; may make none.
    using WatcherFactory = std::function<std::unique_ptr<StoreWatching>(const QString &fileURL)>;

    // ---- Published state -----------------------------------------------------------------------

    Q_PROPERTY(QList<SnippetGroup> groups READ groups WRITE setGroups NOTIFY groupsChanged)
    Q_PROPERTY(AppSettings settings READ settings WRITE setSettings NOTIFY settingsChanged)
    Q_PROPERTY(qint64 expansionCount READ expansionCount NOTIFY expansionCountChanged)
    Q_PROPERTY(bool didFinishOnboarding READ didFinishOnboarding WRITE setDidFinishOnboarding
                   NOTIFY didFinishOnboardingChanged)
    Q_PROPERTY(std::optional<Store::LoadFailure> loadFailure READ loadFailure
                   NOTIFY loadFailureChanged)
    Q_PROPERTY(bool isLibraryUnavailable READ isLibraryUnavailable
                   NOTIFY isLibraryUnavailableChanged)
    Q_PROPERTY(std::optional<Store::RemoteChange> remoteChange READ remoteChange
                   NOTIFY remoteChangeChanged)
    Q_PROPERTY(bool isBlockedByNewerSchema READ isBlockedByNewerSchema
                   NOTIFY isBlockedByNewerSchemaChanged)
    Q_PROPERTY(std::optional<SaveProblem> saveProblem READ saveProblem NOTIFY saveProblemChanged)

    // ---- Location and creation -----------------------------------------------------------------

    static const QString storeDirEnvKey;   // "ORTIX_STORE_DIR"
    static const QString syncedFileName;   // "Ortix-snippets.json"

    // $XDG_DATA_HOME/Ortix: safety copies and the local library file.
    static QString defaultLocalSupportDirectory();
    // $XDG_STATE_HOME/Ortix: where unsaved edits go at quit when the support folder cannot take them.
    static QString defaultStateDirectory();

    // "ORTIX_STORE_DIR" first ("store.json" in that folder), then a user-chosen or synced file
    // stored under "Ortix.storeLocationPath", else "store.json" in the default support folder.
    static Location resolveLocation(const QProcessEnvironment &environment,
                                    const UserDefaults &defaults);

    // A watcher of the library file's folder.
    static std::unique_ptr<StoreWatching> defaultWatcherFactory(const QString &fileURL);

    // Loads the library before it returns, then starts watching it.
    Store(const Location &location, const UserDefaults &deviceDefaults,
          const QString &localSupportDirectory, WatcherFactory watcherFactory = {},
          QObject *parent = nullptr);
    // The application's store: the resolved location, the standard user defaults, a watcher.
    explicit Store(QObject *parent = nullptr);

    // The application's library read on a worker thread before its store exists, so that the
    // program comes up (its tray icon shown) while a large library is read, decoded and indexed.
    // Nothing can read or change the library through it: the store made from it is the first to
    // publish what was read, and a failed load is reported by that store as by any other.
    class Preload;
    // Resolves the application's location now (as the default constructor does) and starts the
    // read. Main thread.
    static std::shared_ptr<Preload> preloadApplicationLibrary();
    // Calls `ready` on `context`'s thread once `preload` has finished; never once `context` is gone.
    static void whenPreloaded(const std::shared_ptr<Preload> &preload, QObject *context,
                              std::function<void()> ready);
    // The application's store, made from what `preload` read (a preload makes one store only);
    // waits for the read when it has not finished yet.
    explicit Store(const std::shared_ptr<Preload> &preload, QObject *parent = nullptr);
    // A store on one file that never watches it (snapshot mode uses it on a temporary file).
    Store(const QString &fileURL, const UserDefaults &deviceDefaults, QObject *parent = nullptr);
    ~Store() override;

    // ---- Published properties (main thread) ----------------------------------------------------

    const QList<SnippetGroup> &groups() const { return m_groups; }
    // Publishes, schedules a save and rebuilds the trigger index, even for an equal value.
    void setGroups(const QList<SnippetGroup> &groups);

    // `expansionEnabled` in it is this device's switch.
    const AppSettings &settings() const { return m_settings; }
    // A change of `expansionEnabled` alone goes to this device's defaults and is not saved.
    void setSettings(const AppSettings &settings);

    qint64 expansionCount() const { return m_expansionCount; }

    bool didFinishOnboarding() const { return m_didFinishOnboarding; }
    void setDidFinishOnboarding(bool finished);

    std::optional<LoadFailure> loadFailure() const { return m_loadFailure; }
    bool isLibraryUnavailable() const { return m_isLibraryUnavailable; }
    std::optional<RemoteChange> remoteChange() const { return m_remoteChange; }
    // Saves are held back because the file on disk was written by a newer schema.
    bool isBlockedByNewerSchema() const { return m_isBlockedByNewerSchema; }
    // Why the last save of the library failed; none once a save succeeds. Failed saves are tried
    // again by themselves (see SaveRetry) until one succeeds.
    std::optional<SaveProblem> saveProblem() const { return m_saveProblem; }

    // ---- Saving --------------------------------------------------------------------------------

    // Saves at once and returns the outcome; a pending debounced save is dropped. Callable from
    // any thread but the save queue.
    SaveOutcome saveNow();
    // What quitting did with edits that the library file could not take.
    struct UnsavedAtQuit {
        std::optional<QString> copy;   // the safety copy that holds them; none: it failed too
        bool operator==(const UnsavedAtQuit &) const = default;
    };
    // saveNow() for quitting, writing only when the library holds edits the disk does not have
    // (otherwise the file is left untouched and the outcome is Saved, or the block in force).
    // When the library cannot be written, the unsaved edits go to a safety copy
    // ("unsaved-at-quit", which also holds the library as last saved that they were made on)
    // instead of being lost, in the state folder or else in the local support folder; while the
    // library's folder is away they go to the copy kept meanwhile. `unsaved` then says where (it
    // is left alone when nothing was unsaved). The
    // expansion count waiting for its delayed write reaches the device's preferences too.
    SaveOutcome saveAtQuit(std::optional<UnsavedAtQuit> *unsaved = nullptr);
    // How long quitting waits for its save before it keeps the edits in a safety copy instead.
    static constexpr std::chrono::milliseconds quitSaveWait{5000};
    // Whether every write queued so far (saves, backups, checks of the file) has ended within
    // `longest`. A folder that answers slowly can hold one for far longer than quitting may take:
    // once the edits are on disk or in the safety copy, the program ends without waiting for it.
    bool finishWritesWithin(std::chrono::milliseconds longest);
    // Tries a failed save again now (main thread); nothing while no save has failed.
    void retrySave();

    // ---- Trigger index -------------------------------------------------------------------------

    // The current trigger index; a copy, never disturbed by later rebuilds. Any thread.
    Matcher matcher() const;
    // The snippet a nested reference names: full trigger, abbreviation under the library's
    // prefix, or the bare abbreviation of any snippet of an enabled group.
    std::optional<Snippet> snippet(const QString &abbreviation) const;
    QString trigger(const Snippet &snippet, const SnippetGroup &group) const;
    QString prefix(const SnippetGroup &group) const;
    // The prefix in force for the group with that id; the library's for none or an unknown id.
    QString prefix(const std::optional<QUuid> &groupID) const;

    // ---- Search and trigger checks over the library (main thread) ------------------------------

    QList<SearchHit> search(const QString &query, bool includeDisabled,
                            std::optional<qsizetype> limit = std::nullopt) const;
    // The same hits as places in groups(), for a list that copies out only the rows it shows.
    std::vector<SnippetSearch::Place> searchPlaces(const QString &query, bool includeDisabled,
                                                   std::optional<qsizetype> limit = std::nullopt) const;
    // Whether the search's index of the library is made: it is made beside the main thread after
    // the library loads or is replaced, so a search rarely finds it missing (one that does makes
    // it first), and followed through every edit after that.
    bool isSearchIndexReady() const { return m_searchIndex != nullptr; }
    // Whether the triggers are arranged for the checks below: made beside the main thread like
    // the search's index, and followed through every edit after that.
    bool isTriggerChecksReady() const { return m_triggerChecks != nullptr; }
    QSet<QUuid> conflictingSnippetIDs() const;
    QList<SearchHit> snippetsClaiming(const QString &abbreviation,
                                      const std::optional<QUuid> &groupID,
                                      const QUuid &excluding) const;
    QList<SearchHit> snippetsOverlapping(const QString &abbreviation,
                                         const std::optional<QUuid> &groupID,
                                         const QUuid &excluding) const;

    // ---- Library edits (main thread, except recordExpansion) -----------------------------------

    // Every snippet, in group order then snippet order, disabled ones included.
    QList<Snippet> allSnippets() const;
    // How many snippets allSnippets() holds, without copying them.
    qsizetype snippetCount() const;
    std::optional<qsizetype> groupIndex(const QUuid &groupID) const;
    SnippetGroup addGroup(const QString &name);
    void removeGroup(const QUuid &groupID);
    // Replaces the snippet with that id in the group, or appends it; nothing for an unknown group.
    void updateSnippet(const Snippet &snippet, const QUuid &groupID);
    void removeSnippet(const QUuid &snippetID, const QUuid &groupID);
    // Cleans the text to at most two symbol characters; an empty result clears the prefix.
    void setPrefix(const std::optional<QString> &prefix, const QUuid &groupID);
    // Counts one expansion on this device; the count travels with the next save. Any thread.
    void recordExpansion();

    // The example group offered by onboarding; changes nothing in any store.
    static SnippetGroup starterGroup(const QString &name, const QString &signatureLabel,
                                     const QString &signatureText, const QString &dateLabel,
                                     const QString &isoLabel, const QString &formLabel,
                                     const QString &formText, const std::optional<QString> &email,
                                     const QString &emailLabel);

    // ---- Remote changes, conflict versions and recovery (main thread) --------------------------

    // Each resolution first puts the side that loses into a copy and goes no further when the copy
    // cannot be written. The remote change is cleared only when the resolution applied.
    // The library in memory goes to an "ortix-backup-local-edits-" copy, then the file wins.
    ConflictResolution resolveByTakingRemote();
    // The file goes to an "ortix-backup-remote-version-" copy, then the library overwrites it.
    ConflictResolution resolveByKeepingLocal();
    // The library goes to an "Ortix-mine-" copy beside the file, then the file wins.
    ConflictResolution resolveByKeepingBoth();

    // The sync clients' conflict copies of the library file.
    QList<ConflictVersion> unresolvedConflicts() const;
    // Merges the groups of a conflict copy into the library (by group name) and saves.
    SaveOutcome importConflictVersion(const QString &url);

    // The copies of unsaved edits that an earlier run kept at quit ("unsaved-at-quit") or while
    // the library's folder was away ("library-unavailable-edits"), in the local support folder or
    // the state folder, oldest first, less those the user dismissed.
    // Looked for once, when the store is made: a copy this run writes is for the next one.
    QStringList keptEditsFromQuit() const { return m_keptEdits; }
    // Brings back what such a copy holds: what was edited in it since the library it was made on
    // (see KeptEditsMerge; the settings too, key by key), or, for a copy that does not say what
    // it was made from, everything the library lacks, dropping nothing (see KeepBothMerge); then
    // saves. Only once the library file holds them is the copy renamed to an
    // "ortix-backup-brought-back-" file beside it, kept and offered no more. A copy that cannot
    // be read, a library that cannot be saved or a failed save leaves the copy where it is and
    // offered; a Failed outcome says why.
    SaveOutcome bringBackKeptEdits(const QString &url);
    // Stops offering that copy, here and in later runs; the file stays where it is.
    void dismissKeptEdits(const QString &url);

    // Reads the library file again after a load failure; true when it now loads.
    bool retryLoadingStore();
    // Replaces an unreadable library (its copy was made when it failed) by an empty one. False,
    // changing nothing, without a load failure or while the path holds something that is not a
    // file (a folder, a pipe, a device): the failure stays shown until the path can hold one.
    bool startFreshDiscardingUnreadableStore();
    bool isReadOnlyUntilRecovered() const { return m_loadFailure.has_value(); }

    // ==== Relocation, sync, dated backups, restore and export ===================================
    // (StoreRelocation.cpp, StoreBackups.cpp; SyncFolderLibrary builds on these)

    // The library file in use.
    QString activeLocationURL() const { return m_fileURL; }
    // True for a user-chosen or synced file, false for the local default file or ORTIX_STORE_DIR.
    bool isUsingConfiguredLocation() const { return m_expectsExistingLibrary; }
    // Safety copies and the local "store.json" live here.
    QString localSupportDirectory() const { return m_localSupportDirectory; }

    // Writes the library into `directory` as "Ortix-snippets.json" (an existing library there goes
    // to a "pre-save-as" safety copy first) and switches to it.
    RelocationResult saveSnippetsAs(const QString &directory);
    // Switches to an existing library file and shows its content; the library in memory goes to a
    // "local-before-link" safety copy first, and nothing is switched when that copy fails.
    RelocationResult linkToSnippets(const QString &fileURL);
    // Writes the library to the local "store.json" (its previous content going to a
    // "pre-stop-sync" safety copy) and switches back to it; the synced file stays for the others.
    RelocationResult stopSyncing();
    // Save as, stop syncing, backups and export refuse, with a message, while the library is
    // unreadable or unavailable: what the store holds then is an empty stand-in, not the library.

    // "Ortix-2026-10-31.json" for the day `date` falls on in `zone` (gregorian, ASCII digits).
    static QString backupFileName(const QDateTime &date,
                                  const QTimeZone &zone = QTimeZone::systemTimeZone());
    // Writes (or replaces) the day's backup into `folder`, then keeps only the newest `keep`.
    // The backup's path, or none; `refusal` says why when the library cannot be backed up.
    std::optional<QString> writeDatedBackup(const QString &folder, int keep, const QDateTime &now,
                                            QString *refusal = nullptr);
    // writeDatedBackup of the library as it is now, written on the save queue: encoding and
    // writing a large library takes a while that the main thread (and the keys it handles) should
    // not wait. Main thread. False, with `refusal` saying why, when it cannot be backed up; true
    // once the backup is queued (a failure to write it then goes to the system log).
    // With `kept`, a backup of that day already in `folder` is left as it is (nothing is written).
    enum class TodaysBackup { replaced, kept };
    bool writeDatedBackupInBackground(const QString &folder, int keep, const QDateTime &now,
                                      QString *refusal = nullptr,
                                      TodaysBackup todays = TodaysBackup::replaced);
    // The dated backups in `folder`, newest first.
    static QList<QString> datedBackups(const QString &folder);
    static void pruneDatedBackups(const QString &folder, int keep);
    // The file time of the newest dated backup in `folder`.
    static std::optional<QDateTime> lastBackupDate(const QString &folder);
    // Replaces the groups with those of a library document (settings stay) and saves at once. Any
    // save block is answered before anything changes; a newer document is refused; the library
    // in memory goes to a "pre-restore" safety copy first.
    SaveOutcome restoreLibrary(const QString &fileURL);
    // Writes the library to `fileURL`; false with `message` saying why when it did not.
    bool exportLibrary(const QString &fileURL, QString *message = nullptr);

private:
    RelocationLoad relocate(const Location &location);
    // Why the library must not be written out now (it is only the stand-in of an unreadable or
    // missing file), in the words of the operation ("saveElsewhere", "stopSync", "backUp",
    // "export": the last part of the message's key); none when it may.
    std::optional<QString> standInRefusal(const QString &operation) const;
    // Writes `document` as the day's backup of `now` into `folder` and prunes; any thread.
    std::optional<QString> writeBackupOf(const StoreData &document, const QString &folder, int keep,
                                         const QDateTime &now) const;
    // A daily backup that could not be written (a full disk): it is written with the next save
    // that reaches the disk, which shows there is room again. Save queue only.
    struct OwedBackup {
        QString folder;
        int keep = 0;
    };
    std::optional<OwedBackup> m_owedBackup;
    // After a save of `document`: the owed backup, of that document, unless today's is there.
    void writeOwedBackup(const StoreData &document);

public:
    // ==== end of relocation, sync, backups, restore and export ==================================

Q_SIGNALS:
    void groupsChanged(const QList<SnippetGroup> &groups);
    void settingsChanged(const AppSettings &settings);
    void expansionCountChanged(qint64 expansionCount);
    void didFinishOnboardingChanged(bool didFinishOnboarding);
    void loadFailureChanged(const std::optional<Store::LoadFailure> &loadFailure);
    void isLibraryUnavailableChanged(bool isLibraryUnavailable);
    void remoteChangeChanged(const std::optional<Store::RemoteChange> &remoteChange);
    void isBlockedByNewerSchemaChanged(bool isBlockedByNewerSchema);
    void saveProblemChanged(const std::optional<SaveProblem> &saveProblem);
    void keptEditsFromQuitChanged(const QStringList &keptEdits);

private:
    // What the user edits, without this device's own values: the library as last loaded or saved
    // is kept as such to tell whether there are unsaved edits. The lists are shared with the
    // library they came from, so while nothing was edited the comparison costs nothing, and after
    // an edit only the changed group is compared element by element (a digest of the encoded
    // content would cost a whole second encoding of the library on every load and save).
    struct Content {
        QList<SnippetGroup> groups;
        AppSettings settings;   // `expansionEnabled` always true
        bool operator==(const Content &) const = default;
    };

    // What one read of a library file found.
    struct Loaded {
        QList<SnippetGroup> groups;
        AppSettings settings;
        FileDigest digest;
        Content content = contentOf({}, AppSettings());
        std::optional<LoadFailure> loadFailure;
        bool unavailable = false;
        std::optional<SaveOutcome> blocked;
        std::optional<qint64> fileExpansionCount;
        std::optional<bool> fileDidFinishOnboarding;
        std::optional<bool> fileExpansionEnabled;
        // The trigger index of `groups`, when it was built with the read.
        std::optional<Matcher> matcher;
        // The folder that held the file; none when there was no file.
        std::optional<FolderIdentity> folder;
    };

    Store(const Location &location, const UserDefaults &deviceDefaults,
          const QString &localSupportDirectory, WatcherFactory watcherFactory, Loaded loaded,
          QObject *parent);

    // Loading and digests (Store.cpp)
    static Loaded loadFrom(const Location &location);
    static std::optional<QByteArray> coordinatedRead(const QString &url, QString *error = nullptr);
    // A copy beside `url` of the unreadable `bytes` read from it (one already there when an earlier
    // look made it); none, with `error` saying why, when it could not be written whole.
    static std::optional<QString> backUpUnreadableFile(const QString &url, const QByteArray &bytes,
                                                       QString *error = nullptr);
    // A "store-unreadable-" name beside `url` that no file has yet.
    static std::optional<QString> freeUnreadableCopyPath(const QString &url);
    // sha256(bytes) on another thread for a large file, at get() for a small one; `bytes` must
    // outlive the result.
    static std::future<QString> digestAside(const QByteArray &bytes);
    static QString sha256(const QByteArray &bytes);
    static Content contentOf(const QList<SnippetGroup> &groups, const AppSettings &settings);
    // Gives twins (records whose id an earlier record holds) ids of their own, and logs how many.
    static void renewDuplicateIDs(QList<SnippetGroup> &groups);
    static bool seededBool(UserDefaults &defaults, const QString &key, std::optional<bool> seed,
                           bool fallback);
    static qint64 seededInt(UserDefaults &defaults, const QString &key, std::optional<qint64> seed);
    void settingsDidChange(const AppSettings &old);
    static void releaseFreedHeap();

    // Saving (StoreSaving.cpp)
    // A burst of edits costs one write, this long after the last of them.
    static constexpr std::chrono::milliseconds saveDebounce{500};
    // The expansion count reaches the device's preferences with the library's next save, and no
    // later than this after the first expansion it counts: each write rewrites that file (and
    // wakes the program), and the expansions of a while make one. Quitting writes it at once.
    static constexpr std::chrono::milliseconds expansionCountWriteDelay{30000};
    // Unbroken typing never pauses for the debounce: it is still written this often, so that a
    // crash or a kill loses seconds of it, not all of it.
    static constexpr std::chrono::milliseconds saveMaximumDelay{5000};
    void scheduleSave();
    void cancelPendingSave();
    // The expansion count not written yet goes to the device's preferences now.
    void writePendingExpansionCount();
    // saveNow, waiting no longer than `longest` when given (the write goes on after it).
    SaveOutcome saveWithin(std::optional<std::chrono::milliseconds> longest);
    StoreData snapshot() const;
    StoreData snapshotFromAnyThread() const;
    // Forced, it writes over the file as it is, or only over the version `forcedOver` when given
    // (the one the caller has copied): another is an outside write and is kept.
    SaveOutcome write(const StoreData &document, bool force,
                      const std::optional<FileDigest> &forcedOver = std::nullopt);
    // Latches the remote change that a save found (save queue or main thread).
    SaveOutcome outsideWriteFound();
    // A save's exchange brought out a version that is not the one it expected: that version goes
    // back in place, and the save's own bytes (`written`) come out and go.
    void putBackOutsideWrite(const QString &cameOut, const QString &target, const FileDigest &written);
    // Removes, on the save queue and under the file's lock, the temporary files that saves of the
    // library left behind when an earlier run ended before they finished.
    void removeAbandonedSaves();
    // Deletes `path` only when it is a plain file.
    static void removeIfRegular(const QString &path);
    // A chosen or synced library whose file is not there, in a folder that is missing or is not
    // the one the file was last read from or written to (a volume taken off it leaves the bare
    // folder beneath): gone, not changed elsewhere, and nothing is written there. Any thread.
    bool libraryFolderIsGone() const;
    // Why nothing may be written at `path` (a file or a folder) now: it is the library's folder or
    // lies below it while that folder is gone, as libraryFolderIsGone() tells. None when it may.
    // Every write of the store into the library's folder asks this first. Any thread.
    std::optional<QString> libraryFolderRefusal(const QString &path) const;
    // Before a save replaces the unreadable version that starting afresh left in place (the
    // version `onDisk` at `target`): its copy, found or made now. False, with `error` saying why,
    // while no copy can be made; that version then must not be replaced. Save queue, under the
    // file's lock.
    bool copyUnreadableBeforeReplacing(const QString &target, const FileDigest &onDisk, QString *error);
    void runDebouncedSave();
    // What the save queue tells of a save (main thread): a failure's problem is shown and the save
    // tried again; no problem (saved, or blocked) ends the trying.
    void saveAttemptEnded(const std::optional<SaveProblem> &problem);
    // The problem that a failed write of the library file meets, if `outcome` is a failure.
    std::optional<SaveProblem> problemOf(const SaveOutcome &outcome) const;

    // Trigger index (StoreIndex.cpp)
    void rebuildIndex();
    // One snippet's edit: the snippet at `position` in group `group` was `before` (none: it was
    // added there) and is now `after` (none: it was removed).
    struct SnippetEdit {
        qsizetype group = 0;
        qsizetype position = 0;
        std::optional<Snippet> before;
        std::optional<Snippet> after;
    };
    // Publishes like setGroups, following the edit in the trigger and search indexes instead of
    // making them again over the whole library where the edit allows it.
    void publishEdit(const QList<SnippetGroup> &groups, const SnippetEdit &edit);
    // Follows the edit in the trigger index; false, changing nothing, when only a rebuild can.
    bool followInMatcher(const SnippetEdit &edit);
    // Whether the snippet at (`group`, `position`) is the only one of the library with its id:
    // the trigger index cannot tell a snippet from a twin of the same id. Every key typed into the
    // editor asks this of the same snippet, so the answer for the last one asked about is kept
    // until an id can have come in twice: a new library, or a snippet added.
    bool holdsItsIDAlone(qsizetype group, qsizetype position);
    void followInSearchIndex(const SnippetEdit &edit);
    // One step of following the library in the search index: what followInSearchIndex and
    // addGroup do to it, kept while an index is being made and done to it once it arrives.
    struct SearchIndexEdit {
        enum class Kind { replace, insert, remove, appendGroup };
        Kind kind = Kind::replace;
        qsizetype group = 0;
        qsizetype entry = 0;   // over all groups, in library order
        std::optional<Snippet> snippet;
        bool abbreviationChanged = false;
    };
    void followInSearchIndex(const SearchIndexEdit &edit);
    static void apply(SnippetSearchIndex &index, const SearchIndexEdit &edit);
    // Does the replacement held back in m_searchIndexReplace to the search index.
    void applyHeldReplace() const;
    // Drops the search index and makes the one of m_groups on the index queue; it is taken once
    // it arrives, after the edits published meanwhile were done to it.
    void prepareSearchIndex();
    void searchIndexPrepared(quint64 generation, std::unique_ptr<SnippetSearchIndex> index);
    // Takes the index made for m_groups before the edits published meanwhile: false, taking
    // nothing, when it does not fit the library after them.
    bool takeSearchIndex(std::unique_ptr<SnippetSearchIndex> index) const;
    // The search index, for a search that comes before the one being made arrived: it waits for
    // that one, which has less left to do than another made beside it would, and makes one only
    // when none is on its way.
    const SnippetSearchIndex &searchIndex() const;
    // Runs make() on the index queue unless `generation` moved on meanwhile, and hands what it
    // made to `prepared` on the main thread with the generation it was asked under. What it made
    // is in the slot returned once the queue has run it, for one who cannot wait for `prepared`.
    template <typename Index, typename Make>
    std::shared_ptr<std::unique_ptr<Index>> prepareOnIndexQueue(
        const std::atomic<quint64> &generation, Make make, void (Store::*prepared)(quint64, std::unique_ptr<Index>));
    // One step of following the library in the trigger checks' index: the library after it, and
    // the snippet's edit that made it (none: a step that moved no snippet and changed no trigger).
    struct TriggerChecksEdit {
        QList<SnippetGroup> groups;
        std::optional<SnippetEdit> edit;
    };
    void followInTriggerChecks(const TriggerChecksEdit &edit);
    static void apply(TriggerCheckIndex &index, const TriggerChecksEdit &edit);
    // Drops the trigger checks' index and makes the one of m_groups and m_settings, with its
    // conflict set, on the index queue: a large library's triggers take longer to arrange than a
    // window may take to open. It is taken once it arrives, after the edits published meanwhile
    // were done to it.
    void prepareTriggerChecks();
    void triggerChecksPrepared(quint64 generation, std::unique_ptr<TriggerCheckIndex> index);
    // The trigger checks' index of m_groups, made here when none describes the library (a check
    // that cannot wait for the one being made).
    const TriggerCheckIndex &triggerChecks() const;

    // Edits (StoreEdits.cpp)
    void mergeImported(const QList<SnippetGroup> &groups);

    // Outside changes (StoreOutsideChanges.cpp). The file is looked at on the save queue, never
    // on the main thread: the library may sit in a slow sync folder.
    void startWatching();
    void externalChangeReported();
    // From the save queue: the file at `path` looked like `stamp`; the check waits for it to stay so.
    void settleFrom(const QString &path, const QByteArray &stamp);
    void outsideChangeSettled();
    // How long the file must be still before an outside change is read.
    static constexpr std::chrono::milliseconds outsideChangeSettleTime{300};
    // What the save queue found of the file once it was still: its digest against the saved one,
    // and the file read when it differs and there were no unsaved edits to hold against it.
    struct OutsideCheck {
        QString fileURL;
        FileDigest onDisk;
        FileDigest saved;
        std::optional<Loaded> loaded;
    };
    void externalChangeDetected(const OutsideCheck &check);
    bool hasUnsavedChanges() const;
    void publishRemoteChange();
    void clearRemoteChange();
    // Saved: the file's content is now the library. BlockedByRemoteChange: not forced and there
    // are unsaved edits, nothing was read. Failed: the file could not be read or decoded.
    // BlockedByNewerSchema: the file is of a newer schema; saves are now blocked. Only `saved`
    // changes the library in memory.
    SaveOutcome reloadFromDisk(bool force);
    // reloadFromDisk once the file is known to be there, as `loaded` read it.
    SaveOutcome reloadFrom(const Loaded &loaded, bool force);
    // The chosen or synced file is gone: the library stays, unsaved until it is back.
    SaveOutcome libraryWentAway(bool force);
    void applyLoaded(const Loaded &loaded);

    // Edits kept at quit (StoreKeptEdits.cpp)
    QStringList findKeptEdits();
    void forgetKeptEdits(const QString &url);
    // A library document read from `url` for restoring or bringing back; none with `message`
    // saying why (unreadable, not a library). Its version is the caller's to judge. With `base`,
    // the document is read as a copy of kept edits, and `base` is what it says it was made from.
    static std::optional<StoreData> readLibraryDocument(const QString &url, QString *message,
                                                        std::optional<StoreData> *base = nullptr);
    // The library as last loaded or saved: what kept edits were made on.
    StoreData keptEditsBase() const;
    // The unsaved edits in a copy of their own at quit, in the state folder, else in the support
    // folder; its path, or none with `error` saying why.
    std::optional<QString> keepEditsAtQuit(QString *error = nullptr);
    // Saves are held because the library's folder is away: edits go to m_awayCopy instead.
    bool isAwayFromLibrary() const;
    // Writes `edited` to the copy of edits made while the library is away (made on the first
    // call), on the save queue; the promise says whether it reached the disk.
    std::shared_ptr<std::promise<bool>> keepEditsWhileAway(StoreData edited);
    // The edits of the copy kept while the library was away are in the library file now (or the
    // user chose its version of the library): the copy is renamed and offered no more.
    void retireAwayCopy();

    // Resolutions and recovery (StoreRecovery.cpp)
    // The time stamp in the names of safety copies: they sort by it.
    static QString copyTimeStamp();
    // `error`, when given, says why the copy was not written.
    static std::optional<QString> writeBackup(const QByteArray &data, const QString &folder,
                                              const QString &tag, QString *error = nullptr);
    // Into the local support folder unless `folder` is given.
    std::optional<QString> exportCurrentLibrary(const QString &tag, const QString &folder = QString(),
                                                QString *error = nullptr);
    SaveOutcome forceWriteCurrent(const std::optional<FileDigest> &over = std::nullopt);
    std::optional<QString> writeCurrentToSibling();

    // The fields shared with the save queue, each behind its own lock, held for the copy only.
    std::optional<SaveOutcome> savesBlocked() const;
    void setSavesBlocked(const std::optional<SaveOutcome> &blocked);
    // Brings the published flags in line with the latch (main thread); a latch moved by the save
    // queue is published at once by whoever waited for that write on the main thread.
    void publishSaveBlock();
    FileDigest savedDigest() const;
    void setSavedDigest(const FileDigest &digest);
    Content lastKnownContent() const;
    void setLastKnownContent(const Content &content);

    // Published state
    QList<SnippetGroup> m_groups;
    // The search's folded texts of m_groups: made on the index queue after every change beyond
    // single edits (see prepareSearchIndex), and followed through single edits.
    mutable std::unique_ptr<SnippetSearchIndex> m_searchIndex;
    // The last replacement of one snippet's texts, not yet done to m_searchIndex: replacing them
    // moves the folded texts of every snippet after it, so the keys typed into one snippet are
    // done to the index once, when it is next searched or another snippet changes.
    mutable std::optional<SearchIndexEdit> m_searchIndexReplace;
    // While an index is being made: the edits it will have to follow. The generation names the
    // last index asked for; the queue skips those asked for before it.
    mutable bool m_preparingSearchIndex = false;
    mutable std::vector<SearchIndexEdit> m_searchIndexEdits;
    mutable std::shared_ptr<std::unique_ptr<SnippetSearchIndex>> m_searchIndexOnItsWay;
    std::atomic<quint64> m_searchIndexGeneration = 0;
    // The triggers of m_groups arranged for the trigger checks: made on the index queue after
    // every change beyond single edits (see prepareTriggerChecks) and followed through single
    // edits, so that choosing snippet after snippet asks the same tables while the library stays
    // as it is.
    mutable std::unique_ptr<TriggerCheckIndex> m_triggerChecks;
    mutable bool m_preparingTriggerChecks = false;
    mutable std::vector<TriggerChecksEdit> m_triggerChecksEdits;
    std::atomic<quint64> m_triggerChecksGeneration = 0;
    AppSettings m_settings;
    qint64 m_expansionCount = 0;
    bool m_didFinishOnboarding = false;
    std::optional<LoadFailure> m_loadFailure;
    bool m_isLibraryUnavailable = false;
    std::optional<RemoteChange> m_remoteChange;
    bool m_isBlockedByNewerSchema = false;
    QStringList m_keptEdits;
    // The copy that edits made while the library's folder is away go to; none before the first.
    std::optional<QString> m_awayCopy;

    // Where the library is. The save queue reads the path: it changes only on the main thread
    // while no save is pending or running.
    QString m_fileURL;
    bool m_expectsExistingLibrary = false;
    UserDefaults m_deviceDefaults;
    QString m_localSupportDirectory;
    WatcherFactory m_watcherFactory;
    std::unique_ptr<StoreWatching> m_watcher;
    QTimer m_outsideChangeSettle;
    QByteArray m_outsideChangeStamp;

    // Saving
    QTimer m_saveTimer;
    // Since the oldest edit that the pending save holds.
    QElapsedTimer m_pendingSince;
    std::optional<SaveProblem> m_saveProblem;
    SaveRetry *m_saveRetry = nullptr;
    // Expansions were counted since the count was last written; the save timer runs meanwhile.
    bool m_expansionCountUnwritten = false;
    std::optional<StoreData> m_pendingSave;
    bool m_isApplyingExternalState = false;
    // Set by saveAtQuit; read by the save queue.
    std::atomic<bool> m_quitting = false;

    mutable std::mutex m_savesBlockedLock;
    std::optional<SaveOutcome> m_savesBlocked;
    mutable std::mutex m_digestLock;
    FileDigest m_savedDigest;
    // The folder the library file was last read from or written to.
    mutable std::mutex m_libraryFolderLock;
    std::optional<FolderIdentity> m_libraryFolder;
    void setLibraryFolder(const std::optional<FolderIdentity> &folder);
    // The unreadable version of the file that starting afresh is to replace, until a save has.
    mutable std::mutex m_unreadableToReplaceLock;
    std::optional<FileDigest> m_unreadableToReplace;
    mutable std::mutex m_lastKnownContentLock;
    Content m_lastKnownContent;
    mutable std::mutex m_matcherLock;
    Matcher m_matcher;
    // The id found held by one snippet only, as holdsItsIDAlone() last answered.
    std::optional<QUuid> m_idHeldAlone;

    // Last, so that they are destroyed first: their tasks use the fields above. The search index
    // and the trigger checks' index are made on a queue of their own, so that a save never waits
    // behind them, nor they behind a save.
    std::unique_ptr<SerialQueue> m_indexQueue;
    std::unique_ptr<SerialQueue> m_saveQueue;
};
