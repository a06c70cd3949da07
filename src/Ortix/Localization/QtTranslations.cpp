#include "Localization/QtTranslations.h"

#include "Localization/LocalizationManager.h"
#include "Model/LanguageResolver.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

QtTranslations::QtTranslations(const LocalizationManager &loc, QObject *parent)
    : QObject(parent)
    , m_loc(loc)
{
    connect(&m_loc, &LocalizationManager::languageChanged, this, &QtTranslations::load);
    load();
}

QtTranslations::~QtTranslations()
{
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
}

QString QtTranslations::folder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

void QtTranslations::load()
{
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
        m_installed.clear();
    }
    // Qt names its files after the locale: qtbase_de.qm, qtbase_pt_BR.qm.
    QString code = LanguageResolver::effectiveLanguageCode(LocalizationManager::systemPreferredLanguages(), m_loc.language());
    code.replace(u'-', u'_');
    if (code.isEmpty() || code == QStringLiteral("en"))
        return;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_") + code, folder()))
        return;
    QCoreApplication::installTranslator(translator.get());
    m_translator = std::move(translator);
    m_installed = code;
}
