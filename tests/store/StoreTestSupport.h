#pragma once

#include "SnippetFixtures.h"
#include "Store/Store.h"
#include "Model/StoreData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include <sys/stat.h>

// How texts and save outcomes read in a failed assertion.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList &texts, std::ostream *out)
{
    *out << '[' << texts.join(QStringLiteral(", ")).toStdString() << ']';
}

inline void PrintTo(const Store::SaveOutcome &outcome, std::ostream *out)
{
    static const char *const names[] = {"failed", "saved", "blockedByLoadFailure",
                                        "blockedByRemoteChange", "blockedByUnavailableLibrary",
                                        "blockedByNewerSchema"};
    *out << names[outcome.value.index()];
    if (const auto *failed = outcome.as<Store::SaveOutcome::Failed>())
        *out << "(" << failed->message.toStdString() << ")";
}

namespace StoreTesting {

inline const Store::SaveOutcome saved = Store::SaveOutcome::Saved{};
inline const Store::SaveOutcome blockedByLoadFailure = Store::SaveOutcome::BlockedByLoadFailure{};
inline const Store::SaveOutcome blockedByRemoteChange = Store::SaveOutcome::BlockedByRemoteChange{};
inline const Store::SaveOutcome blockedByUnavailableLibrary =
    Store::SaveOutcome::BlockedByUnavailableLibrary{};
inline const Store::SaveOutcome blockedByNewerSchema = Store::SaveOutcome::BlockedByNewerSchema{};

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes in place, as an editor or a script would.
inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Every save replaces the library file by renaming a new one over it: a new inode is a new write.
inline ino_t inodeOf(const QString &path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

inline mode_t permissionsOf(const QString &path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? (status.st_mode & 07777) : 0;
}

inline StoreData document(const QList<SnippetGroup> &groups, int version = 2)
{
    StoreData data;
    data.version = version;
    data.groups = groups;
    return data;
}

inline StoreData readLibrary(const QString &path)
{
    return StoreData::decode(readBytes(path));
}

inline QStringList namesOf(const QList<SnippetGroup> &groups)
{
    QStringList names;
    for (const SnippetGroup &group : groups)
        names.append(group.name);
    return names;
}

// A snippet as the library file can hold it (the file keeps dates to the whole second).
inline Snippet storedSnippet(const QString &abbreviation, const QString &content = QString())
{
    Snippet snippet = Fixtures::snippet(abbreviation, {}, QString(), content);
    snippet.createdAt = snippet.modifiedAt =
        QDateTime(QDate(2026, 3, 14), QTime(8, 26, 53), QTimeZone::utc());
    return snippet;
}

inline SnippetGroup namedGroup(const QString &name, const QStringList &abbreviations = {},
                               std::optional<QString> prefix = std::nullopt)
{
    QList<Snippet> snippets;
    for (const QString &abbreviation : abbreviations)
        snippets.append(storedSnippet(abbreviation));
    return Fixtures::group(snippets, std::move(prefix), true, name);
}

// Files in `folder` whose names start with `prefix`.
inline QStringList filesStartingWith(const QString &folder, const QString &prefix)
{
    return QDir(folder).entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden,
                                  QDir::Name);
}

// A temporary home for one test: the library folder, the local support folder (safety copies)
// and this device's defaults, all private to the test.
class StoreTest : public ::testing::Test {
public:
    QTemporaryDir root;
    QString libraryFolder = root.filePath(QStringLiteral("library"));
    QString libraryFile = QDir(libraryFolder).filePath(QStringLiteral("store.json"));
    QString supportFolder = root.filePath(QStringLiteral("support"));
    UserDefaults defaults{QStringLiteral("tests"), root.filePath(QStringLiteral("config"))};

    void SetUp() override { ASSERT_TRUE(root.isValid()); }

    void writeLibrary(const StoreData &data) { writeLibraryTo(libraryFile, data); }

    static void writeLibraryTo(const QString &path, const StoreData &data)
    {
        QDir().mkpath(QFileInfo(path).path());
        writeBytes(path, data.encode());
    }

    void writeLibraryBytes(const QByteArray &bytes)
    {
        QDir().mkpath(libraryFolder);
        writeBytes(libraryFile, bytes);
    }

    // A store on the library file; `watch` gives it the real folder watcher.
    std::unique_ptr<Store> open(bool watch = false, bool expectsExistingLibrary = false)
    {
        return std::make_unique<Store>(Store::Location{libraryFile, expectsExistingLibrary},
                                       defaults, supportFolder,
                                       watch ? Store::WatcherFactory(&Store::defaultWatcherFactory)
                                             : Store::WatcherFactory());
    }

    // Lets the event loop run until `done` holds or the time is up (as for the debounced save
    // and the watcher's reports, which arrive through it).
    template <typename Predicate>
    static bool waitFor(Predicate done, int milliseconds = 5000)
    {
        return QTest::qWaitFor(done, milliseconds);
    }
};

// The helper program that works on a library as another process.
inline QProcess *startHelper(const QStringList &arguments,
                             const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    auto *process = new QProcess;
    process->setProgram(QStringLiteral(ORTIX_STORE_HELPER));
    process->setArguments(arguments);
    process->setProcessEnvironment(environment);
    process->start();
    return process;
}

struct HelperRun {
    int exitCode = -1;
    QString out;
    QString err;
};

inline HelperRun runHelper(const QStringList &arguments, int milliseconds = 30000,
                           const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    std::unique_ptr<QProcess> process(startHelper(arguments, environment));
    HelperRun run;
    if (!process->waitForFinished(milliseconds)) {
        process->kill();
        process->waitForFinished();
        return run;
    }
    run.exitCode = process->exitCode();
    run.out = QString::fromUtf8(process->readAllStandardOutput()).trimmed();
    run.err = QString::fromUtf8(process->readAllStandardError()).trimmed();
    return run;
}

} // namespace StoreTesting
