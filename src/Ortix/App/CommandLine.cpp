#include "App/CommandLine.h"

namespace CommandLine {

Mode mode(const QStringList &arguments)
{
    if (arguments.contains(QString::fromLatin1(enableLoginItemSwitch)))
        return Mode::enableLoginItem;
    if (arguments.contains(QString::fromLatin1(selfCheckSwitch)))
        return Mode::selfCheck;
    return Mode::application;
}

} // namespace CommandLine
