#pragma once

#include <QObject>
#include <QString>

#include <memory>

class LocalizationManager;
class QTranslator;

// Qt's own texts in the interface language: the standard buttons of its dialogs, the context menus
// of text fields and the key names of shortcuts ("Strg+O" in German). Qt's translation for the
// language in use is installed in the application and replaced whenever the language changes;
// English needs none. Without the translation files (Debian's qt6-translations-l10n) Qt's texts
// stay English and nothing else changes.
class QtTranslations final : public QObject
{
    Q_OBJECT

public:
    explicit QtTranslations(const LocalizationManager &loc, QObject *parent = nullptr);
    ~QtTranslations() override;

    // The folder Qt was built to read its translations from.
    static QString folder();

    // The language code whose translation is installed ("de", "pt_BR"); empty with none.
    QString installedLanguage() const { return m_installed; }

private:
    void load();

    const LocalizationManager &m_loc;
    std::unique_ptr<QTranslator> m_translator;
    QString m_installed;
};
