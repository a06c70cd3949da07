#include "Onboarding/OnboardingLibrarySetup.h"

#include "Localization/LocalizationManager.h"
#include "Store/SyncFolderLibrary.h"
#include "Store/Store.h"
#include "Text/StringFormat.h"

#include <QFileInfo>

namespace OnboardingLibrarySetup {

bool canJoinSyncFolder(const Store &store)
{
    return SyncFolderLibrary::isAvailable() && QFileInfo::exists(SyncFolderLibrary::libraryFile())
        && !SyncFolderLibrary::isSyncing(store);
}

QString joinSyncFolder(Store &store, const LocalizationManager &loc)
{
    const Store::RelocationResult result = SyncFolderLibrary::enableSync(store);
    if (result.success)
        return loc.localized(QStringLiteral("settings.icloud.syncOn"));
    return StringFormat::format(loc.localized(QStringLiteral("settings.sync.saveFailed")),
                                {result.message.value_or(QStringLiteral("?"))});
}

bool hasStarterGroup(const Store &store, const LocalizationManager &loc)
{
    const QString name = loc.localized(QStringLiteral("starter.group"));
    for (const SnippetGroup &group : store.groups()) {
        if (group.name == name)
            return true;
    }
    return false;
}

QString addExamples(Store &store, const LocalizationManager &loc)
{
    const SnippetGroup group = Store::starterGroup(
        loc.localized(QStringLiteral("starter.group")), loc.localized(QStringLiteral("starter.signature")),
        loc.localized(QStringLiteral("starter.signatureText")), loc.localized(QStringLiteral("starter.date")),
        loc.localized(QStringLiteral("starter.iso")), loc.localized(QStringLiteral("starter.form")),
        QString::fromUtf8(formText), std::nullopt, QStringLiteral("My email"));
    QList<SnippetGroup> groups = store.groups();
    groups.append(group);
    store.setGroups(groups);
    if (!store.saveNow().didSave())
        return loc.localized(QStringLiteral("onboarding.library.saveFailed"));
    return StringFormat::format(loc.localized(QStringLiteral("onboarding.library.examplesDone")),
                                {qint64(group.snippets.size())});
}

QString startEmpty(Store &store, const LocalizationManager &loc)
{
    if (store.groups().isEmpty())
        store.addGroup(loc.localized(QStringLiteral("snippets.group.newDefaultName")));
    return loc.localized(QStringLiteral("onboarding.library.emptyDone"));
}

} // namespace OnboardingLibrarySetup
