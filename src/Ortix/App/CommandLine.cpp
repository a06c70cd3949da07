#include "App/CommandLine.h"

#include "Desktop/LoginItem.h"

#include <algorithm>
#include <iterator>

namespace CommandLine {

namespace {

// The options QGuiApplication, QApplication and the X11 platform take for themselves and remove
// before the program sees its arguments. The first group takes a value, either after "=" or as
// the next argument.
const char *const qtOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
    "qwindowtitle", "session", "display", "geometry", "name", "title", "dialogs", "style", "stylesheet",
    "visual", "qmljsdebugger",
};
const char *const qtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};

bool isOption(const QString &argument)
{
    return argument.size() > 1 && argument.startsWith(u'-');
}

bool isOneOf(QStringView name, const char *const *begin, const char *const *end)
{
    return std::any_of(begin, end, [name](const char *option) { return name == QLatin1String(option); });
}

QStringList ownOptions()
{
    return {QString::fromLatin1(enableLoginItemSwitch), QString::fromLatin1(selfCheckSwitch),
            QString::fromLatin1(helpSwitch),            QString::fromLatin1(shortHelpSwitch),
            QString::fromLatin1(versionSwitch),         QString::fromLatin1(LoginItem::launchFlag)};
}

} // namespace

QString unknownOption(const QStringList &arguments)
{
    const QStringList own = ownOptions();
    // The program path comes first and is no option, whatever its name.
    for (qsizetype index = 1; index < arguments.size(); ++index) {
        const QString &argument = arguments[index];
        if (argument == QStringLiteral("--"))
            return {};
        if (!isOption(argument) || own.contains(argument))
            continue;
        QStringView name = QStringView(argument).mid(argument.startsWith(QStringLiteral("--")) ? 2 : 1);
        const qsizetype equals = name.indexOf(u'=');
        const bool hasValue = equals >= 0;
        if (hasValue)
            name = name.left(equals);
        if (isOneOf(name, std::begin(qtOptionsWithValue), std::end(qtOptionsWithValue))) {
            if (!hasValue)
                ++index;
            continue;
        }
        if (!hasValue && isOneOf(name, std::begin(qtFlags), std::end(qtFlags)))
            continue;
        return argument;
    }
    return {};
}

Mode mode(const QStringList &arguments)
{
    if (arguments.contains(QString::fromLatin1(enableLoginItemSwitch)))
        return Mode::enableLoginItem;
    if (arguments.contains(QString::fromLatin1(selfCheckSwitch)))
        return Mode::selfCheck;
    if (arguments.contains(QString::fromLatin1(helpSwitch)) || arguments.contains(QString::fromLatin1(shortHelpSwitch)))
        return Mode::help;
    if (arguments.contains(QString::fromLatin1(versionSwitch)))
        return Mode::version;
    if (!unknownOption(arguments).isEmpty())
        return Mode::usageError;
    return Mode::application;
}

QString usage()
{
    return QStringLiteral(
        "Usage: ortix [option]\n"
        "Ortix expands snippets as you type in any program of an X11 session. Without an option it\n"
        "starts in the tray, or brings forward the Ortix that already runs.\n"
        "\n"
        "  --help                 print this help and exit\n"
        "  --version              print the version and exit\n"
        "  --selfcheck            check the string tables and the keyboard table, then exit\n"
        "  --enable-login-item    start Ortix whenever you log in, then exit\n"
        "\n"
        "Qt's own options (-platform, -display, -style and the others) are accepted as well.\n");
}

} // namespace CommandLine
