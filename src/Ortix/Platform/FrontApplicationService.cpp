#include "Platform/FrontApplicationService.h"

#include <QStringList>

namespace Platform {

bool FrontApplicationService::isTerminal(const FrontApplication &application)
{
    // WM_CLASS classes of the common terminal emulators, compared without case because programs
    // change the capitalisation between releases.
    static const QStringList terminals{
        QStringLiteral("xterm"), QStringLiteral("uxterm"), QStringLiteral("urxvt"),
        QStringLiteral("rxvt"), QStringLiteral("gnome-terminal"), QStringLiteral("gnome-terminal-server"),
        QStringLiteral("org.gnome.console"), QStringLiteral("kgx"), QStringLiteral("konsole"),
        QStringLiteral("xfce4-terminal"), QStringLiteral("mate-terminal"), QStringLiteral("lxterminal"),
        QStringLiteral("qterminal"), QStringLiteral("terminator"), QStringLiteral("tilix"),
        QStringLiteral("alacritty"), QStringLiteral("kitty"), QStringLiteral("st"),
        QStringLiteral("st-256color"), QStringLiteral("org.wezfurlong.wezterm"),
        QStringLiteral("foot"), QStringLiteral("sakura"), QStringLiteral("termite"),
        QStringLiteral("guake"), QStringLiteral("yakuake"), QStringLiteral("tilda"),
        QStringLiteral("terminology"), QStringLiteral("eterm"), QStringLiteral("cool-retro-term"),
        QStringLiteral("roxterm"), QStringLiteral("deepin-terminal"), QStringLiteral("io.elementary.terminal"),
    };
    return terminals.contains(application.bundleIdentifier, Qt::CaseInsensitive);
}

} // namespace Platform
