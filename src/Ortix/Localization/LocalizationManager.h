#pragma once

#include "Model/AppLanguage.h"
#include "Localization/StringBundle.h"
#include "Store/UserDefaults.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QLocale>
#include <QVariantList>

#include <functional>

// The interface language of the process and the lookup of every visible text. The user's choice
// is kept per device in user defaults; it resolves, with the system's preferred languages, to one
// of the seven languages that have a string table in the resource bundle "Ortix_Ortix.bundle".
//
// Nothing is cached but the table of the language in use: windows, panels and menus look their
// texts up each time they are built or drawn, so they speak the new language the next time they
// are drawn. Code that must redo something at once listens to the default notification center's
// languageChanged(), which comes after the new table is in place.
//
// Main thread only.
class LocalizationManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(AppLanguage language READ language WRITE setLanguage NOTIFY languageChanged)

public:
    // User-defaults key of the choice: the raw value of an AppLanguage.
    static const QString languageDefaultsKey;
    // Folder name of the resource bundle.
    static const QString resourceBundleName;

    using PreferredLanguages = std::function<QStringList()>;

    // Reads the stored choice (`system` when there is none or it is no raw value); writes nothing
    // and posts nothing.
    explicit LocalizationManager(const UserDefaults &deviceDefaults, QObject *parent = nullptr);

    // The same with another resource bundle folder and another source of preferred languages, so
    // tests can run against bundles that lack a language and against any system language.
    LocalizationManager(const UserDefaults &deviceDefaults, const QString &resourceBundle,
                        PreferredLanguages preferredLanguages, QObject *parent = nullptr);

    AppLanguage language() const { return m_language; }

    // Every set, also of the current value, stores the choice, switches to the effective
    // language's table, emits languageChanged() and posts "ortix.language.changed".
    void setLanguage(AppLanguage language);

    // The key's text in the table in use, or the key itself when the table has none.
    QString localized(const QString &key) const;

    // The key's text used as a format (see StringFormat) when at least one argument is given;
    // with none the text comes back unchanged, a percent sign included. Counts are written in
    // the interface language's locale.
    QString localized(const QString &key, const QVariantList &arguments) const;

    // The locale of the effective interface language (see InterfaceLocale).
    const QLocale &interfaceLocale() const { return m_locale; }

    // The name of `language` in the language picker: its own name, and for `system` the localized
    // title of following the system.
    QString displayName(AppLanguage language) const;

    // The folder whose table texts come from now (a language folder of the resource bundle, or
    // the resource bundle itself when the effective language has none).
    QString bundleFolder() const { return m_bundle.folder(); }

    // The resource bundle, found once per process: the program's compiled-in resources first,
    // then the folder that holds the executable. When neither has one, the compiled-in resources
    // stand in, and every lookup shows its key.
    static QString resourceBundle();

    // The user's preferred languages as language tags ("de-CH", "en"), most preferred first.
    static QStringList systemPreferredLanguages();

Q_SIGNALS:
    void languageChanged(AppLanguage language);

private:
    void rebuildBundle();

    AppLanguage m_language;
    UserDefaults m_deviceDefaults;
    QString m_resourceBundle;
    PreferredLanguages m_preferredLanguages;
    StringBundle m_bundle;
    QLocale m_locale;
};
