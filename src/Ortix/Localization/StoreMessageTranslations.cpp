#include "Localization/StoreMessageTranslations.h"

#include "Localization/LocalizationManager.h"
#include "Store/StoreMessages.h"

#include <QHash>

namespace StoreMessageTranslations {

namespace {

void handOver(const LocalizationManager &localization)
{
    QHash<QString, QString> texts;
    const QStringList keys = StoreMessages::keys();
    for (const QString &key : keys) {
        // Without arguments the table's text comes back as it is, placeholders included; a table
        // without the key gives the key back, and the store keeps its English text for it.
        const QString text = localization.localized(key);
        if (text != key)
            texts.insert(key, text);
    }
    StoreMessages::setTexts(texts);
}

} // namespace

void follow(LocalizationManager &localization)
{
    handOver(localization);
    QObject::connect(&localization, &LocalizationManager::languageChanged, &localization,
                     [&localization] { handOver(localization); });
}

} // namespace StoreMessageTranslations
