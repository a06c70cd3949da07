#include "Snapshot/Snapshotter.h"

#include "Snapshot/SnapshotRun.h"
#include "Store/Store.h"
#include "Support/SnapshotMode.h"

#include <QCoreApplication>
#include <QDir>
#include <QtGlobal>

#include <cstdio>

namespace Snapshotter {

namespace {

std::optional<QUuid> &preselected()
{
    static std::optional<QUuid> id;
    return id;
}

void print(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

std::optional<QString> outputDirectory()
{
    const QString value = qEnvironmentVariable(SnapshotMode::outputDirEnvKey);
    if (value.isEmpty())
        return std::nullopt;
    return QDir::cleanPath(QDir::current().absoluteFilePath(value));
}

bool isSiteSet()
{
    return qEnvironmentVariable(setEnvKey) == QStringLiteral("site");
}

std::optional<AppLanguage> languageOverride()
{
    if (!qEnvironmentVariableIsSet(languageEnvKey))
        return std::nullopt;
    return AppLanguage::fromRawValue(qEnvironmentVariable(languageEnvKey));
}

std::optional<QUuid> preselectSnippetID()
{
    return preselected();
}

void setPreselectSnippetID(const std::optional<QUuid> &id)
{
    preselected() = id;
}

void run(Store &store, LocalizationManager &loc, AppearanceSettings &appearance, ManagerParts manager,
         MenuDump menuDump)
{
    const std::optional<QString> folder = outputDirectory();
    if (!folder)
        return;
    // The run works on the store and goes with it.
    auto *snapshotRun = new SnapshotRun(store, loc, appearance, *folder, isSiteSet(), languageOverride(),
                                        std::move(menuDump), &store);
    snapshotRun->setManagerParts(std::move(manager));
    QObject::connect(snapshotRun, &SnapshotRun::finished, snapshotRun, [snapshotRun](const QString &error) {
        if (!error.isEmpty()) {
            print(stderr, QStringLiteral("Ortix: ") + error + u'\n');
            QCoreApplication::exit(1);
        } else {
            print(stdout, QStringLiteral("snapshots written to ") + snapshotRun->folder() + u'\n');
            QCoreApplication::exit(0);
        }
        snapshotRun->deleteLater();
    });
    snapshotRun->start();
}

} // namespace Snapshotter
