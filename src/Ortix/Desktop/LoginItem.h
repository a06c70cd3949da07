#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Starting the program when the user logs in: an XDG autostart entry,
// $XDG_CONFIG_HOME/autostart/ortix.desktop, whose command passes a switch of the program's own.
// A launch that carries that switch is a login launch; the desktop passes it, users never type it.
namespace LoginItem {

// The switch the autostart entry adds to the program's command.
inline constexpr char launchFlag[] = "--launched-at-login";

// $XDG_CONFIG_HOME/autostart/ortix.desktop.
QString autostartFile();

// The autostart entry that starts the program at `programPath` as a login launch.
QString autostartEntry(const QString &programPath);

// Writes the autostart entry for the program at `programPath`, replacing an older one atomically.
// Nothing on success; the reason, one line, when it could not be written.
std::optional<QString> enable(const QString &programPath);

// Removes the autostart entry; true when none is left.
bool disable();

// True when an autostart entry exists.
bool isEnabled();

// True when the program was started by the autostart entry: exactly the launch switch among
// the arguments.
bool wasLaunchedAsLoginItem(const QStringList &arguments);

} // namespace LoginItem
