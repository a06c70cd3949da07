#include "Store/ConflictCopies.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace ConflictCopies {

bool isConflictCopy(const QString &libraryName, const QString &candidateName)
{
    if (libraryName.isEmpty() || candidateName == libraryName)
        return false;
    // Every client keeps the extension last and marks the base name, so "store.json" is split at
    // its last dot: "store" + ".json".
    const qsizetype dot = libraryName.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? libraryName.left(dot) : libraryName;
    const QString extension = dot > 0 ? libraryName.mid(dot) : QString();
    const QString b = QRegularExpression::escape(base);
    const QString e = QRegularExpression::escape(extension);
    static const QString patterns[] = {
        QStringLiteral("^%1\\.sync-conflict-.+%2$"),           // Syncthing
        QStringLiteral("^%1 \\((?:.+ )?conflicted copy.*\\)%2$"), // Nextcloud, ownCloud, Dropbox
    };
    for (const QString &pattern : patterns) {
        if (QRegularExpression(pattern.arg(b, e)).match(candidateName).hasMatch())
            return true;
    }
    return false;
}

QStringList of(const QString &libraryPath)
{
    const QFileInfo library(libraryPath);
    const QDir folder = library.dir();
    QStringList copies;
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : names) {
        if (isConflictCopy(library.fileName(), name))
            copies.append(folder.filePath(name));
    }
    return copies;
}

} // namespace ConflictCopies
