#include "Store/PreferencesMigration.h"

#include "Store/UserDefaults.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace PreferencesMigration {

const QStringList &previousDomains()
{
    static const QStringList domains{QStringLiteral("ortixlegacy.Ortix")};
    return domains;
}

std::optional<QString> run(UserDefaults &into, const QStringList &domains, const DomainReader &readDomain)
{
    const QString marker = QString::fromLatin1(doneKey);
    if (into.contains(marker))
        return std::nullopt;
    for (const QString &domain : domains) {
        const std::optional<QVariantMap> values = readDomain(domain);
        if (!values || values->isEmpty())
            continue;
        for (auto it = values->cbegin(); it != values->cend(); ++it) {
            if (!into.contains(it.key()))
                into.set(it.key(), it.value());
        }
        into.set(marker, domain);
        into.sync();
        return domain;
    }
    into.set(marker, QString());
    into.sync();
    return std::nullopt;
}

DomainReader fileReader(const QString &folder)
{
    return [folder](const QString &domain) -> std::optional<QVariantMap> {
        QFile file(folder + QLatin1Char('/') + domain + QStringLiteral(".json"));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
        if (!document.isObject())
            return std::nullopt;
        return document.object().toVariantMap();
    };
}

} // namespace PreferencesMigration
