#pragma once

#include <QStringList>

// The program's two switches, each of which does one job and ends the process without a window.
namespace CommandLine {

// "--enable-login-item": start the program when the user logs in.
inline constexpr char enableLoginItemSwitch[] = "--enable-login-item";
// "--selfcheck": test the string tables and the keyboard table, print one summary.
inline constexpr char selfCheckSwitch[] = "--selfcheck";

enum class Mode { enableLoginItem, selfCheck, application };

// Exact, case-sensitive matches anywhere among the arguments, the program path included; every
// other argument is ignored. The login item wins when both switches are given.
Mode mode(const QStringList &arguments);

} // namespace CommandLine
