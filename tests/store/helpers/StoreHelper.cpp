// Works on a library file as a process other than the test:
//   save-loop <file> <config folder> <snippets>  saves a new version of a large library, again
//                                                and again, printing each version number once
//                                                it is on disk, until it is killed
//   rewrite <file> <config folder> <group name>  saves a library of one group of that name, as
//                                                another device's program would
//   save-unprivileged <file> <config folder>     as "rewrite", but without root's right to write
//                                                anywhere, so a read-only folder stays read-only
//   start-afresh-unprivileged <file> <config>    without root's rights: starts afresh over a
//                                                library that failed to load, then opens it again
//   replace-on-read <file> <prepared>            an outside writer without the store's lock:
//                                                prints "ready", waits for the next read of the
//                                                file (inotify), renames <prepared> over it at
//                                                once and prints "replaced"
//   slow-folder <file> <config folder>          edits the library for a while, with pauses, with
//                                                the store watching its folder, and prints how
//                                                many calls on the slow folder the main thread
//                                                made meanwhile ("main thread calls <n>"); runs
//                                                with the slow folder preloaded (SlowFolderShim)
// Each prints the store's state and outcomes on standard output, one line each.
#include "Store/Store.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>

#include <dlfcn.h>

#include <grp.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

const QString versionPrefix = QStringLiteral("iteration ");

QString describe(const Store::SaveOutcome &outcome)
{
    static const char *const names[] = {"failed", "saved", "blockedByLoadFailure",
                                        "blockedByRemoteChange", "blockedByUnavailableLibrary",
                                        "blockedByNewerSchema"};
    QString text = QString::fromLatin1(names[outcome.value.index()]);
    if (const auto *failed = outcome.as<Store::SaveOutcome::Failed>())
        text += QStringLiteral(": ") + failed->message;
    return text;
}

void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Version `number` of the library: one group named after it, every snippet carrying the number
// too, so a reader can tell a whole document of one version from a mix.
QList<SnippetGroup> version(qint64 number, int snippetCount)
{
    SnippetGroup group;
    group.id = QUuid::createUuid();
    group.name = versionPrefix + QString::number(number);
    const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), QTimeZone::utc());
    for (int index = 0; index < snippetCount; ++index) {
        Snippet snippet;
        snippet.id = QUuid::createUuid();
        snippet.abbreviation = QStringLiteral("s%1").arg(index);
        snippet.label = QStringLiteral("Snippet %1").arg(index);
        snippet.content = QStringLiteral("%1 | Kind regards,\nAnna Rossi - via Roma %2, Milano")
                              .arg(number)
                              .arg(index);
        snippet.createdAt = snippet.modifiedAt = now;
        group.snippets.append(snippet);
    }
    return {group};
}

int saveLoop(Store &store, int snippetCount)
{
    qint64 number = 1;
    if (!store.groups().isEmpty() && store.groups().first().name.startsWith(versionPrefix))
        number = store.groups().first().name.mid(versionPrefix.size()).toLongLong() + 1;
    if (store.loadFailure()) {
        say(QStringLiteral("load failure: ") + store.loadFailure()->message);
        return 2;
    }
    for (;; ++number) {
        store.setGroups(version(number, snippetCount));
        const Store::SaveOutcome outcome = store.saveNow();
        if (!outcome.didSave()) {
            say(describe(outcome));
            return 2;
        }
        say(QString::number(number));
    }
}

bool dropPrivileges()
{
    if (::geteuid() != 0)
        return true;
    constexpr gid_t nobodyGroup = 65534;
    constexpr uid_t nobodyUser = 65534;
    return ::setgroups(0, nullptr) == 0 && ::setgid(nobodyGroup) == 0 && ::setuid(nobodyUser) == 0;
}

int replaceOnRead(const QString &file, const QString &prepared)
{
    const int watch = ::inotify_init1(IN_CLOEXEC);
    if (watch < 0 || ::inotify_add_watch(watch, QFile::encodeName(file).constData(), IN_ACCESS) < 0) {
        say(QStringLiteral("cannot watch"));
        return 2;
    }
    say(QStringLiteral("ready"));
    pollfd event{watch, POLLIN, 0};
    if (::poll(&event, 1, 20000) != 1) {
        say(QStringLiteral("no read seen"));
        return 2;
    }
    if (std::rename(QFile::encodeName(prepared).constData(), QFile::encodeName(file).constData()) != 0) {
        say(QStringLiteral("rename failed"));
        return 2;
    }
    say(QStringLiteral("replaced"));
    return 0;
}

} // namespace

// Edits every 600 ms (each edit saved after its pause) for six seconds while the shim counts the
// calls on the slow folder the main thread makes: every save changes the folder, so the watcher,
// the outside-change check and the saves all touch it meanwhile, and none of them may do so on the
// main thread.
int slowFolder(const QString &file, const QString &configFolder)
{
    using Count = void (*)(bool);
    using Calls = int (*)();
    const auto count = reinterpret_cast<Count>(dlsym(RTLD_DEFAULT, "ortix_slow_folder_count_main_thread"));
    const auto calls = reinterpret_cast<Calls>(dlsym(RTLD_DEFAULT, "ortix_slow_folder_main_thread_calls"));
    if (!count || !calls) {
        std::fprintf(stderr, "slow-folder: the slow folder shim is not preloaded\n");
        return 2;
    }
    Store store(Store::Location{file, false}, UserDefaults(QStringLiteral("helper"), configFolder),
                configFolder, &Store::defaultWatcherFactory);
    int edits = 0;
    QTimer typing;
    typing.setInterval(600);
    QEventLoop loop;
    QObject::connect(&typing, &QTimer::timeout, [&] {
        if (++edits > 10) {
            loop.quit();
            return;
        }
        SnippetGroup group;
        group.id = QUuid::createUuid();
        group.name = QStringLiteral("edit %1").arg(edits);
        store.setGroups({group});
    });
    count(true);
    typing.start();
    loop.exec();
    count(false);
    say(QStringLiteral("main thread calls %1").arg(calls()));
    say(QStringLiteral("at quit: ") + describe(store.saveAtQuit()));
    return 0;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 4)
        return 64;
    const QString &mode = arguments[1];
    if (mode == QStringLiteral("replace-on-read"))
        return replaceOnRead(arguments[2], arguments[3]);
    if (mode == QStringLiteral("slow-folder"))
        return slowFolder(arguments[2], arguments[3]);
    const bool unprivileged =
        mode == QStringLiteral("save-unprivileged") || mode == QStringLiteral("start-afresh-unprivileged");
    if (unprivileged && !dropPrivileges()) {
        say(QStringLiteral("could not drop privileges"));
        return 3;
    }
    Store store(Store::Location{arguments[2], false}, UserDefaults(QStringLiteral("helper"), arguments[3]),
                arguments[3]);
    if (mode == QStringLiteral("save-loop"))
        return saveLoop(store, arguments.value(4).toInt());
    if (mode == QStringLiteral("start-afresh-unprivileged")) {
        say(store.startFreshDiscardingUnreadableStore() ? QStringLiteral("started afresh")
                                                        : QStringLiteral("not started afresh"));
        const Store again(Store::Location{arguments[2], false},
                          UserDefaults(QStringLiteral("helper"), arguments[3]), arguments[3]);
        say(again.loadFailure() ? QStringLiteral("reopened: ") + again.loadFailure()->message
                                : QStringLiteral("reopened: loads"));
        return 0;
    }
    if (mode == QStringLiteral("rewrite") || mode == QStringLiteral("save-unprivileged")) {
        if (store.loadFailure())
            say(QStringLiteral("load failure: ") + store.loadFailure()->message);
        SnippetGroup group;
        group.id = QUuid::createUuid();
        group.name = arguments.value(4, QStringLiteral("rewritten"));
        store.setGroups({group});
        say(describe(store.saveNow()));
        return 0;
    }
    return 64;
}
