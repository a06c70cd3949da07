#include "Store/Store.h"

#include "Model/JsonDecodeError.h"
#include "Matching/SnippetSearchIndex.h"
#include "Matching/TriggerCheckIndex.h"
#include "Store/DirectoryWatcher.h"
#include "Store/FileCoordinator.h"
#include "Store/PrivateFiles.h"
#include "Store/SaveRetry.h"
#include "Store/StoreMessages.h"
#include "Model/DuplicateIDs.h"
#include "Support/StateHome.h"
#include "Support/SystemLog.h"

#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPromise>
#include <QStandardPaths>
#include <QThread>
#include <QThreadPool>

#include <gcrypt.h>

#include <future>
#include <memory>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

const QString Store::storeDirEnvKey = QStringLiteral("ORTIX_STORE_DIR");
const QString Store::syncedFileName = QStringLiteral("Ortix-snippets.json");

namespace {

const QString localFileName = QStringLiteral("store.json");
const QString supportFolderName = QStringLiteral("Ortix");
const QString unreadableCopyPrefix = QStringLiteral("store-unreadable-");
const QString unreadableCopyTimeFormat = QStringLiteral("yyyy-MM-dd-HHmmss");
const QString loadFailureLogPrefix = QStringLiteral("Ortix: failed to load store: ");

} // namespace

void Store::renewDuplicateIDs(QList<SnippetGroup> &groups)
{
    // Said in the log by count only: the records themselves are the user's.
    const DuplicateIDs::Renewed renewed = DuplicateIDs::renew(groups);
    if (renewed != DuplicateIDs::Renewed{})
        SystemLog::write(QStringLiteral("Ortix: gave new ids to %1 snippets and %2 groups whose ids "
                                        "were taken by others")
                             .arg(renewed.snippets)
                             .arg(renewed.groups));
}

namespace {

QString oneLine(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.simplified();
}

} // namespace

// ---- Location -------------------------------------------------------------------------------

QString Store::defaultLocalSupportDirectory()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(supportFolderName);
}

QString Store::defaultStateDirectory()
{
    return QDir(StateHome::path()).filePath(supportFolderName);
}

Store::Location Store::resolveLocation(const QProcessEnvironment &environment,
                                       const UserDefaults &defaults)
{
    const QString storeDir = environment.value(storeDirEnvKey);
    if (!storeDir.isEmpty())
        return {QDir(storeDir).filePath(localFileName), false};
    const std::optional<QString> chosen = defaults.stringValue(DeviceStateKey::storeLocationPath);
    if (chosen && !chosen->isEmpty())
        return {*chosen, true};
    return {QDir(defaultLocalSupportDirectory()).filePath(localFileName), false};
}

std::unique_ptr<StoreWatching> Store::defaultWatcherFactory(const QString &fileURL)
{
    const QFileInfo file(fileURL);
    return std::make_unique<DirectoryWatcher>(file.path(), file.fileName());
}

// ---- Creation -------------------------------------------------------------------------------

class Store::Preload {
public:
    Location location;
    QFuture<Loaded> loaded;
};

std::shared_ptr<Store::Preload> Store::preloadApplicationLibrary()
{
    auto preload = std::make_shared<Preload>();
    preload->location = resolveLocation(QProcessEnvironment::systemEnvironment(), UserDefaults());
    auto promise = std::make_shared<QPromise<Loaded>>();
    preload->loaded = promise->future();
    promise->start();
    // The global pool is waited for when the application object goes, so a quit during the read
    // never leaves it running on a process that is tearing down.
    QThreadPool::globalInstance()->start([promise, location = preload->location] {
        Loaded loaded = loadFrom(location);
        loaded.matcher = Matcher::build(loaded.groups, loaded.settings);
        promise->addResult(std::move(loaded));
        promise->finish();
    });
    return preload;
}

void Store::whenPreloaded(const std::shared_ptr<Preload> &preload, QObject *context, std::function<void()> ready)
{
    auto *watcher = new QFutureWatcher<Loaded>(context);
    connect(watcher, &QFutureWatcherBase::finished, context, [watcher, ready = std::move(ready)] {
        watcher->deleteLater();
        ready();
    });
    watcher->setFuture(preload->loaded);
}

Store::Store(const std::shared_ptr<Preload> &preload, QObject *parent)
    : Store(preload->location, UserDefaults(), defaultLocalSupportDirectory(), &Store::defaultWatcherFactory,
            preload->loaded.takeResult(), parent)
{
}

Store::Store(const Location &location, const UserDefaults &deviceDefaults,
             const QString &localSupportDirectory, WatcherFactory watcherFactory, QObject *parent)
    : Store(location, deviceDefaults, localSupportDirectory, std::move(watcherFactory), loadFrom(location), parent)
{
}

Store::Store(const Location &location, const UserDefaults &deviceDefaults,
             const QString &localSupportDirectory, WatcherFactory watcherFactory, Loaded loaded,
             QObject *parent)
    : QObject(parent)
    , m_fileURL(location.fileURL)
    , m_expectsExistingLibrary(location.expectsExistingLibrary)
    , m_deviceDefaults(deviceDefaults)
    , m_localSupportDirectory(localSupportDirectory)
    , m_watcherFactory(std::move(watcherFactory))
    , m_saveQueue(std::make_unique<SerialQueue>(QStringLiteral("ortix.store.save")))
{
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(saveDebounce);
    connect(&m_saveTimer, &QTimer::timeout, this, &Store::runDebouncedSave);
    m_saveRetry = new SaveRetry(this);
    connect(m_saveRetry, &SaveRetry::due, this, &Store::retrySave);
    m_outsideChangeSettle.setSingleShot(true);
    m_outsideChangeSettle.setInterval(outsideChangeSettleTime);
    connect(&m_outsideChangeSettle, &QTimer::timeout, this, &Store::outsideChangeSettled);

    // The initial values are set directly: nobody observes yet, nothing is saved, and a new
    // library stays on disk as it was (or absent) until the first change.
    m_groups = loaded.groups;
    m_settings = loaded.settings;
    // A user-chosen or synced library never seeds this device's switches: they belong to the
    // device that wrote the file.
    const bool seedsFlags = !m_expectsExistingLibrary;
    m_settings.expansionEnabled =
        seededBool(m_deviceDefaults, DeviceStateKey::expansionEnabled,
                   seedsFlags ? loaded.fileExpansionEnabled : std::nullopt, true);
    m_loadFailure = loaded.loadFailure;
    m_isLibraryUnavailable = loaded.unavailable;
    setSavesBlocked(loaded.blocked);
    setSavedDigest(loaded.digest);
    setLastKnownContent(loaded.content);
    setLibraryFolder(loaded.folder);
    m_expansionCount =
        seededInt(m_deviceDefaults, DeviceStateKey::expansionCount, loaded.fileExpansionCount);
    m_didFinishOnboarding =
        seededBool(m_deviceDefaults, DeviceStateKey::didFinishOnboarding,
                   seedsFlags ? loaded.fileDidFinishOnboarding : std::nullopt, false);
    if (loaded.matcher) {
        {
            std::lock_guard lock(m_matcherLock);
            m_matcher = std::move(*loaded.matcher);
        }
        prepareTriggerChecks();
    } else {
        rebuildIndex();
    }
    m_keptEdits = findKeptEdits();
    prepareSearchIndex();
    startWatching();
    removeAbandonedSaves();
    releaseFreedHeap();
}

void Store::releaseFreedHeap()
{
#if defined(__GLIBC__)
    // Reading a large library leaves much of the heap it used for the file and its decoding free
    // but kept by the allocator, in pages scattered between the records it made; an idle program
    // would hold them for good. Handing them back is one system call per free run of pages, which
    // for 100,000 snippets adds up to most of a second: it is done beside the main thread, and
    // only when there is enough to give back.
    constexpr size_t worthReleasing = 4 * 1024 * 1024;
    if (mallinfo2().fordblks < worthReleasing)
        return;
    QThreadPool::globalInstance()->start([] { malloc_trim(0); });
#endif
}

Store::Store(QObject *parent)
    : Store(resolveLocation(QProcessEnvironment::systemEnvironment(), UserDefaults()),
            UserDefaults(), defaultLocalSupportDirectory(), &Store::defaultWatcherFactory, parent)
{
}

Store::Store(const QString &fileURL, const UserDefaults &deviceDefaults, QObject *parent)
    : Store(Location{fileURL, false}, deviceDefaults, defaultLocalSupportDirectory(), {}, parent)
{
    // A stand-alone file (a snapshot's) is not the user's library: the edits an earlier run kept
    // at quit are not offered to it.
    m_keptEdits.clear();
}

Store::~Store()
{
    // A debounced save that has not started is dropped; a write already on the queue finishes
    // before the fields it uses go away.
    m_saveTimer.stop();
    m_outsideChangeSettle.stop();
    // Expansions counted since the last write are not lost by quitting.
    writePendingExpansionCount();
    m_watcher.reset();
    // An index still to be made is not needed any more.
    ++m_searchIndexGeneration;
    ++m_triggerChecksGeneration;
    m_indexQueue.reset();
    m_saveQueue.reset();
}

// ---- Loading --------------------------------------------------------------------------------

Store::Loaded Store::loadFrom(const Location &location)
{
    Loaded loaded;
    loaded.settings = AppSettings();
    const QString &path = location.fileURL;

    if (!QFileInfo::exists(path)) {
        if (location.expectsExistingLibrary) {
            // A chosen or synced file that is missing (a volume not mounted, a sync client that
            // has not delivered it yet) must never be replaced by an empty library.
            loaded.unavailable = true;
            loaded.blocked = SaveOutcome::BlockedByUnavailableLibrary{};
        }
        return loaded;
    }

    loaded.folder = FolderIdentity::of(QFileInfo(path).absolutePath());
    QString error;
    std::optional<FileCoordinator::Contents> contents = FileCoordinator::readMapped(path, &error);
    std::optional<StoreData> document;
    for (bool readAgain = true; readAgain && contents;) {
        readAgain = false;
        const QByteArray &bytes = contents->bytes();
        // The digest is taken on another thread while the records are read: for a large library
        // each takes tens of milliseconds, and the start waits for both.
        std::future<QString> digest = digestAside(bytes);
        try {
            document = StoreData::decode(bytes);
        } catch (const JsonDecodeError &decodeError) {
            error = bytes.trimmed().isEmpty()
                ? StoreMessages::text(QStringLiteral("store.loadFailure.empty"),
                                      {QDir::toNativeSeparators(path)})
                : StoreMessages::text(QStringLiteral("store.loadFailure.invalid"),
                                      {QDir::toNativeSeparators(path), decodeError.message()});
        }
        loaded.digest = FileDigest::Sha{digest.get()};
        if (contents->wasCut()) {
            // Another program cut the file short while it was mapped: what was decoded is not the
            // file, which is read again as it is now.
            document.reset();
            error.clear();
            std::optional<QByteArray> again = coordinatedRead(path, &error);
            contents.reset();
            if (again)
                contents.emplace(FileCoordinator::Contents{std::nullopt, std::move(*again)});
            readAgain = true;
        }
    }
    if (document) {
        renewDuplicateIDs(document->groups);
        loaded.groups = document->groups;
        loaded.settings = document->settings;
        loaded.content = contentOf(document->groups, document->settings);
        loaded.fileExpansionCount = document->expansionCount;
        loaded.fileDidFinishOnboarding = document->settings.didFinishOnboarding;
        loaded.fileExpansionEnabled = document->settings.expansionEnabled;
        if (document->version > StoreData::currentVersion)
            loaded.blocked = SaveOutcome::BlockedByNewerSchema{};
        return loaded;
    }

    // The file is left exactly as it is; the copy beside it, of the bytes just read, is what the
    // user can take elsewhere. What could not be read (a pipe, a device, a folder, a file too
    // large) is never copied.
    loaded.loadFailure = LoadFailure{oneLine(error), path,
                                     contents ? backUpUnreadableFile(path, contents->bytes()) : std::nullopt};
    loaded.blocked = SaveOutcome::BlockedByLoadFailure{};
    // Said at once, before any window can show it: the message names the file and the fault,
    // never what the file holds.
    SystemLog::write(loadFailureLogPrefix + loaded.loadFailure->message);
    return loaded;
}

std::optional<QByteArray> Store::coordinatedRead(const QString &url, QString *error)
{
    return FileCoordinator::read(url, error);
}

std::optional<QString> Store::backUpUnreadableFile(const QString &url, const QByteArray &bytes,
                                                   QString *error)
{
    const QDir folder = QFileInfo(url).dir();
    // One copy per version of the file: a start, a retry or an outside change that finds the same
    // unreadable bytes again points at the copy made the first time.
    const QString digest = sha256(bytes);
    const QStringList copies = folder.entryList({unreadableCopyPrefix + QLatin1Char('*')},
                                                QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : copies) {
        const QString copy = folder.filePath(name);
        if (QFileInfo(copy).size() != bytes.size())
            continue;
        const std::optional<QByteArray> existing = FileCoordinator::readWithoutLock(copy);
        if (existing && sha256(*existing) == digest)
            return copy;
    }
    const std::optional<QString> copy = freeUnreadableCopyPath(url);
    if (!copy) {
        if (error)
            *error = StoreMessages::text(QStringLiteral("store.copy.notWhole"), {url});
        return std::nullopt;
    }
    if (!PrivateFiles::writeNewFile(*copy, bytes, error))
        return std::nullopt;
    return copy;
}

std::optional<QString> Store::freeUnreadableCopyPath(const QString &url)
{
    const QDir folder = QFileInfo(url).dir();
    const QString stamp = QDateTime::currentDateTime().toString(unreadableCopyTimeFormat);
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const QString name = unreadableCopyPrefix + stamp
            + (attempt == 1 ? QString() : QStringLiteral("-%1").arg(attempt)) + QStringLiteral(".json");
        if (!QFileInfo::exists(folder.filePath(name)))
            return folder.filePath(name);
    }
    return std::nullopt;
}

// ---- Digests --------------------------------------------------------------------------------

namespace {

constexpr int sha256Length = 32;

// libgcrypt wants its version checked once, before its first use, to set itself up.
void prepareDigests()
{
    static const bool prepared = [] {
        gcry_check_version(nullptr);
        // Digests of the library file need no memory locked away from swapping.
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        return true;
    }();
    Q_UNUSED(prepared);
}

QString hexDigest(const unsigned char *digest)
{
    return QString::fromLatin1(QByteArray::fromRawData(reinterpret_cast<const char *>(digest), sha256Length).toHex());
}

} // namespace

QString Store::sha256(const QByteArray &bytes)
{
    // Hashed with the processor's SHA instructions where it has them: for a library of 100,000
    // snippets (about 40 MB) that is a few tens of milliseconds instead of a few hundred, and
    // every load and save takes at least one digest of the whole file. libgcrypt is in the
    // process anyway (Qt's D-Bus module brings it, through the bus and systemd libraries), where
    // another crypto library would keep about 1.5 MB of its own resident for these digests alone.
    unsigned char digest[sha256Length];
    prepareDigests();
    gcry_md_hash_buffer(GCRY_MD_SHA256, digest, bytes.constData(), size_t(bytes.size()));
    return hexDigest(digest);
}

std::future<QString> Store::digestAside(const QByteArray &bytes)
{
    // A thread of its own costs more than hashing a small file.
    constexpr qsizetype worthAThread = qsizetype(1) << 20;
    return std::async(bytes.size() >= worthAThread ? std::launch::async : std::launch::deferred,
                      [&bytes] { return sha256(bytes); });
}

Store::Content Store::contentOf(const QList<SnippetGroup> &groups, const AppSettings &settings)
{
    // Neither this device's expansion switch nor its count nor the schema version is content:
    // switching expansion off or expanding a snippet leaves nothing unsaved.
    Content content{groups, settings};
    content.settings.expansionEnabled = true;
    return content;
}

Store::FileDigest Store::FileDigest::ofFile(const QString &path)
{
    if (!QFileInfo::exists(path))
        return Absent{};
    // Never waits on a pipe nor reads a device: what is not a library-sized regular file is
    // unreadable. The file is hashed as it is read, a piece at a time: a save takes this digest
    // twice, and holding a copy of a large library for it cost more than the hashing.
    prepareDigests();
    gcry_md_hd_t context = nullptr;
    if (gcry_md_open(&context, GCRY_MD_SHA256, 0) != 0)
        return Unreadable{};
    const std::unique_ptr<gcry_md_handle, decltype(&gcry_md_close)> closing(context, &gcry_md_close);
    const bool read = FileCoordinator::readPiecesWithoutLock(path, [&](const char *data, qsizetype size) {
        gcry_md_write(context, data, size_t(size));
    });
    const unsigned char *digest = read ? gcry_md_read(context, GCRY_MD_SHA256) : nullptr;
    if (!digest)
        return Unreadable{};
    return Sha{hexDigest(digest)};
}

// ---- Per-device values ----------------------------------------------------------------------

bool Store::seededBool(UserDefaults &defaults, const QString &key, std::optional<bool> seed,
                       bool fallback)
{
    if (const std::optional<bool> stored = defaults.boolValue(key))
        return *stored;
    if (!seed)
        return fallback;
    defaults.set(key, *seed);
    return *seed;
}

qint64 Store::seededInt(UserDefaults &defaults, const QString &key, std::optional<qint64> seed)
{
    if (const std::optional<qint64> stored = defaults.intValue(key))
        return *stored;
    if (!seed)
        return 0;
    defaults.set(key, *seed);
    return *seed;
}

// ---- Published properties -------------------------------------------------------------------

// Observers are told once the store is consistent again: a slot that asks for the matcher sees
// the index of the library it was told about.
void Store::setGroups(const QList<SnippetGroup> &groups)
{
    m_groups = groups;
    m_idHeldAlone.reset();
    scheduleSave();
    rebuildIndex();
    prepareSearchIndex();
    Q_EMIT groupsChanged(m_groups);
}

void Store::setSettings(const AppSettings &settings)
{
    const AppSettings old = m_settings;
    m_settings = settings;
    settingsDidChange(old);
    Q_EMIT settingsChanged(m_settings);
}

void Store::settingsDidChange(const AppSettings &old)
{
    if (old.expansionEnabled != m_settings.expansionEnabled && !m_isApplyingExternalState)
        m_deviceDefaults.set(DeviceStateKey::expansionEnabled, m_settings.expansionEnabled);
    AppSettings oldContent = old;
    AppSettings newContent = m_settings;
    oldContent.expansionEnabled = newContent.expansionEnabled = true;
    if (oldContent != newContent)
        scheduleSave();
    if (old.prefix != m_settings.prefix || old.expandImmediately != m_settings.expandImmediately)
        rebuildIndex();
}

void Store::setDidFinishOnboarding(bool finished)
{
    m_didFinishOnboarding = finished;
    m_deviceDefaults.set(DeviceStateKey::didFinishOnboarding, finished);
    Q_EMIT didFinishOnboardingChanged(finished);
}

// ---- Locked fields --------------------------------------------------------------------------

std::optional<Store::SaveOutcome> Store::savesBlocked() const
{
    std::lock_guard lock(m_savesBlockedLock);
    return m_savesBlocked;
}

void Store::setSavesBlocked(const std::optional<SaveOutcome> &blocked)
{
    {
        std::lock_guard lock(m_savesBlockedLock);
        m_savesBlocked = blocked;
    }
    if (QThread::currentThread() == thread())
        publishSaveBlock();
    else
        QMetaObject::invokeMethod(this, &Store::publishSaveBlock, Qt::QueuedConnection);
}

void Store::publishSaveBlock()
{
    const std::optional<SaveOutcome> current = savesBlocked();
    const bool newer = current && current->is<SaveOutcome::BlockedByNewerSchema>();
    if (newer != m_isBlockedByNewerSchema) {
        m_isBlockedByNewerSchema = newer;
        Q_EMIT isBlockedByNewerSchemaChanged(newer);
    }
}

Store::FileDigest Store::savedDigest() const
{
    std::lock_guard lock(m_digestLock);
    return m_savedDigest;
}

void Store::setSavedDigest(const FileDigest &digest)
{
    std::lock_guard lock(m_digestLock);
    m_savedDigest = digest;
}

void Store::setLibraryFolder(const std::optional<FolderIdentity> &folder)
{
    std::lock_guard lock(m_libraryFolderLock);
    m_libraryFolder = folder;
}

Store::Content Store::lastKnownContent() const
{
    std::lock_guard lock(m_lastKnownContentLock);
    return m_lastKnownContent;
}

void Store::setLastKnownContent(const Content &content)
{
    std::lock_guard lock(m_lastKnownContentLock);
    m_lastKnownContent = content;
}
