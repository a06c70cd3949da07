#include "Platform/FrontApplicationService.h"

#include <QFile>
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
    return terminals.contains(application.windowClass, Qt::CaseInsensitive);
}

bool FrontApplicationService::isStopped(const FrontApplication &application) const
{
    if (!application.pid || *application.pid <= 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(*application.pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // "pid (name) state ...": the name may hold spaces and parentheses, the state follows the last.
    const QByteArray line = stat.read(4096);
    const qsizetype nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0 || nameEnd + 2 >= line.size())
        return false;
    const char state = line.at(nameEnd + 2);
    return state == 'T' || state == 't';
}

} // namespace Platform
