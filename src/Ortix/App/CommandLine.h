#pragma once

#include <QString>
#include <QStringList>

// The program's command line. Two switches each do one job and end the process without a window;
// --help and --version print and end; an option the program does not know ends it with the usage
// on standard error; anything else starts the program.
namespace CommandLine {

// "--enable-login-item": start the program when the user logs in.
inline constexpr char enableLoginItemSwitch[] = "--enable-login-item";
// "--selfcheck": test the string tables and the keyboard table, print one summary.
inline constexpr char selfCheckSwitch[] = "--selfcheck";
// "--help" (or "-h"): print the usage.
inline constexpr char helpSwitch[] = "--help";
inline constexpr char shortHelpSwitch[] = "-h";
// "--version": print the program's name and version.
inline constexpr char versionSwitch[] = "--version";

// The exit status of a command line the program does not understand.
inline constexpr int usageErrorStatus = 2;

enum class Mode { enableLoginItem, selfCheck, help, version, usageError, application };

// Switches are exact, case-sensitive matches anywhere among the arguments (the program path
// included), tested in this order: the login item, the self-check, help, version. Without any,
// an option that is neither the program's nor one of Qt's own (-platform, -display, -style,
// -session ...; a single or a double dash) is a usage error. Arguments that are no option are
// ignored.
Mode mode(const QStringList &arguments);

// The first option mode() finds unknown; empty when there is none.
QString unknownOption(const QStringList &arguments);

// The usage text, ending in a line feed.
QString usage();

} // namespace CommandLine
