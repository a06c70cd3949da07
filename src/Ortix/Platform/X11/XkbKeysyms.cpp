#include "Platform/X11/XkbKeysyms.h"

#include <xkbcommon/xkbcommon-keysyms.h>

namespace XkbKeysyms {

bool isModifier(xkb_keysym_t keysym)
{
    return (keysym >= XKB_KEY_Shift_L && keysym <= XKB_KEY_Hyper_R)            // Shift_L .. Hyper_R, locks
        || (keysym >= XKB_KEY_ISO_Lock && keysym <= XKB_KEY_ISO_Level5_Lock)  // level and group keys
        || keysym == XKB_KEY_Mode_switch || keysym == XKB_KEY_Num_Lock;
}

bool isDeadKey(xkb_keysym_t keysym)
{
    return keysym >= XKB_KEY_dead_grave && keysym <= XKB_KEY_dead_longsolidusoverlay;
}

std::optional<QString> deadKeyAccent(xkb_keysym_t keysym)
{
    char16_t accent = 0;
    switch (keysym) {
    case XKB_KEY_dead_grave: accent = u'`'; break;
    case XKB_KEY_dead_acute: accent = u'´'; break;
    case XKB_KEY_dead_circumflex: accent = u'^'; break;
    case XKB_KEY_dead_tilde: accent = u'~'; break;
    case XKB_KEY_dead_macron: accent = u'¯'; break;
    case XKB_KEY_dead_breve: accent = u'˘'; break;
    case XKB_KEY_dead_abovedot: accent = u'˙'; break;
    case XKB_KEY_dead_diaeresis: accent = u'¨'; break;
    case XKB_KEY_dead_abovering: accent = u'°'; break;
    case XKB_KEY_dead_doubleacute: accent = u'˝'; break;
    case XKB_KEY_dead_caron: accent = u'ˇ'; break;
    case XKB_KEY_dead_cedilla: accent = u'¸'; break;
    case XKB_KEY_dead_ogonek: accent = u'˛'; break;
    default: return std::nullopt;
    }
    return QString(QChar(accent));
}

QString truncated(const QString &text, qsizetype units)
{
    if (text.size() <= units)
        return text;
    qsizetype end = units;
    if (end > 0 && text.at(end - 1).isHighSurrogate() && text.at(end).isLowSurrogate())
        --end;
    return text.left(end);
}

bool isControlText(const QString &text)
{
    for (const QChar c : text) {
        if (c.category() != QChar::Other_Control)
            return false;
    }
    return true;
}

} // namespace XkbKeysyms
