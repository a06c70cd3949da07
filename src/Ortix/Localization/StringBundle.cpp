#include "Localization/StringBundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

const QString StringBundle::tableFileName = QStringLiteral("Localizable.json");
const QString StringBundle::languageFolderExtension = QStringLiteral("lproj");

namespace {

// Tables are a few dozen kilobytes; anything far larger is not one of ours.
constexpr qint64 largestTableBytes = 4 * 1024 * 1024;

QHash<QString, QString> readTable(const QString &path)
{
    QHash<QString, QString> texts;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > largestTableBytes)
        return texts;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isString())
            texts.insert(it.key(), it.value().toString());
    }
    return texts;
}

QString basePart(const QString &code)
{
    const QStringList pieces = code.split(u'-', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? code : pieces.first();
}

} // namespace

std::optional<StringBundle> StringBundle::open(const QString &folder, const QStringList &preferredLanguages)
{
    if (!QFileInfo(folder).isDir())
        return std::nullopt;
    StringBundle bundle;
    bundle.m_folder = folder;
    const QDir dir(folder);
    if (dir.exists(tableFileName)) {
        bundle.m_tableFolder = folder;
    } else {
        const QString chosen = bestLocalization(localizations(folder), preferredLanguages);
        if (!chosen.isEmpty())
            bundle.m_tableFolder = dir.filePath(chosen + u'.' + languageFolderExtension);
    }
    if (!bundle.m_tableFolder.isEmpty())
        bundle.m_texts = readTable(QDir(bundle.m_tableFolder).filePath(tableFileName));
    return bundle;
}

std::optional<QString> StringBundle::text(const QString &key) const
{
    const auto found = m_texts.constFind(key);
    if (found == m_texts.constEnd())
        return std::nullopt;
    return *found;
}

QStringList StringBundle::keys() const
{
    return m_texts.keys();
}

QStringList StringBundle::localizations(const QString &folder)
{
    const QString suffix = u'.' + languageFolderExtension;
    QStringList codes;
    const QStringList entries = QDir(folder).entryList({u'*' + suffix}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries)
        codes.append(entry.chopped(suffix.size()));
    return codes;
}

QString StringBundle::bestLocalization(const QStringList &available, const QStringList &preferredLanguages)
{
    if (available.isEmpty())
        return {};
    for (const QString &preferred : preferredLanguages) {
        const QString tag = preferred.toLower();
        for (const QString &code : available) {
            if (code.toLower() == tag)
                return code;
        }
        const QString base = basePart(tag);
        for (const QString &code : available) {
            if (basePart(code.toLower()) == base)
                return code;
        }
    }
    return available.contains(QStringLiteral("en")) ? QStringLiteral("en") : available.first();
}
