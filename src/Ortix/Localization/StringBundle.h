#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// A folder of string tables, as the resource bundle "Ortix_Ortix.bundle" lays them out: one
// language folder per language ("it.lproj", "pt-BR.lproj", ...), each holding the default table
// "Localizable.json", a JSON object from text key to text.
//
// A bundle opened on a language folder reads that folder's table. A bundle opened on a folder
// without a table of its own (the resource bundle itself) reads the table of the language folder
// that best matches the preferred languages it is given, the way a bundle picks its own
// localization. The table is read once, when the bundle is opened.
class StringBundle
{
public:
    // The file name of the default table inside a language folder.
    static const QString tableFileName;
    // The extension of a language folder's name.
    static const QString languageFolderExtension;

    // The bundle at `folder`, or nothing when there is no such folder. A folder whose table is
    // missing or unreadable opens as a bundle without texts.
    static std::optional<StringBundle> open(const QString &folder, const QStringList &preferredLanguages = {});

    QString folder() const { return m_folder; }

    // The folder whose table this bundle reads (the bundle's own folder or one of its language
    // folders), or empty when it has no table.
    QString tableFolder() const { return m_tableFolder; }

    // The text of `key`, or nothing when the table has no such key.
    std::optional<QString> text(const QString &key) const;

    QStringList keys() const;

    // The language codes of the language folders inside `folder`, sorted.
    static QStringList localizations(const QString &folder);

    // Of `available` language codes, the best match for the preferred languages in order: an
    // exact match (ignoring case), else one with the same base language; the first preferred
    // language that matches decides. Without any match "en" when available, else the first code.
    static QString bestLocalization(const QStringList &available, const QStringList &preferredLanguages);

private:
    QString m_folder;
    QString m_tableFolder;
    QHash<QString, QString> m_texts;
};
