#include "Localization/LocalizationManager.h"

#include "Model/LanguageResolver.h"
#include "Desktop/Notifications.h"
#include "Text/StringFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

const QString LocalizationManager::languageDefaultsKey = QStringLiteral("Ortix.device.uiLanguage");
const QString LocalizationManager::resourceBundleName = QStringLiteral("Ortix_Ortix.bundle");

namespace {

// The program's own resources, compiled in; the tables normally live here.
const QString compiledInResources = QStringLiteral(":");

AppLanguage storedLanguage(const UserDefaults &defaults)
{
    const std::optional<QString> raw = defaults.stringValue(LocalizationManager::languageDefaultsKey);
    if (!raw)
        return AppLanguage::system;
    return AppLanguage::fromRawValue(*raw).value_or(AppLanguage::system);
}

} // namespace

LocalizationManager::LocalizationManager(const UserDefaults &deviceDefaults, QObject *parent)
    : LocalizationManager(deviceDefaults, resourceBundle(), &LocalizationManager::systemPreferredLanguages, parent)
{
}

LocalizationManager::LocalizationManager(const UserDefaults &deviceDefaults, const QString &resourceBundle,
                                         PreferredLanguages preferredLanguages, QObject *parent)
    : QObject(parent)
    , m_language(storedLanguage(deviceDefaults))
    , m_deviceDefaults(deviceDefaults)
    , m_resourceBundle(resourceBundle)
    , m_preferredLanguages(std::move(preferredLanguages))
{
    rebuildBundle();
}

void LocalizationManager::setLanguage(AppLanguage language)
{
    m_language = language;
    m_deviceDefaults.set(languageDefaultsKey, language.rawValue());
    rebuildBundle();
    Q_EMIT languageChanged(m_language);
    Notifications::defaultCenter().post(Notifications::languageChangedNotification);
}

QString LocalizationManager::localized(const QString &key) const
{
    return m_bundle.text(key).value_or(key);
}

QString LocalizationManager::localized(const QString &key, const QVariantList &arguments) const
{
    const QString text = localized(key);
    if (arguments.isEmpty())
        return text;
    // Counts read as the interface language writes them, whatever the system's own locale.
    return StringFormat::format(text, arguments, m_locale);
}

QString LocalizationManager::displayName(AppLanguage language) const
{
    if (language == AppLanguage::system)
        return localized(QStringLiteral("settings.language.systemDefault"));
    return language.endonym();
}

QString LocalizationManager::resourceBundle()
{
    static const QString found = [] {
        QStringList candidates = {compiledInResources};
        if (QCoreApplication::instance())
            candidates.append(QCoreApplication::applicationDirPath());
        for (const QString &candidate : candidates) {
            const QString folder = candidate + u'/' + resourceBundleName;
            if (QFileInfo(folder).isDir())
                return folder;
        }
        return compiledInResources;
    }();
    return found;
}

QStringList LocalizationManager::systemPreferredLanguages()
{
    return QLocale::system().uiLanguages();
}

void LocalizationManager::rebuildBundle()
{
    const QStringList preferred = m_preferredLanguages ? m_preferredLanguages() : QStringList();
    const QString code = LanguageResolver::effectiveLanguageCode(preferred, m_language);
    m_locale = QLocale(LanguageResolver::localeIdentifier(code));
    const QString languageFolder =
        QDir(m_resourceBundle).filePath(code + u'.' + StringBundle::languageFolderExtension);
    if (auto bundle = StringBundle::open(languageFolder)) {
        m_bundle = *bundle;
        return;
    }
    // Without a folder for the language the resource bundle answers by itself, with the language
    // it matches best among those it has.
    m_bundle = StringBundle::open(m_resourceBundle, preferred).value_or(StringBundle());
}
