#include "Support/StateHome.h"

#include <QDir>

namespace StateHome {

QString path()
{
    const QString configured = qEnvironmentVariable("XDG_STATE_HOME");
    if (QDir::isAbsolutePath(configured))
        return configured;
    return QDir::home().filePath(QStringLiteral(".local/state"));
}

} // namespace StateHome
