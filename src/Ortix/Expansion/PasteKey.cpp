#include "Expansion/PasteKey.h"

#include "Keys/VirtualKeyTable.h"
#include "Platform/FrontApplicationService.h"

#include <QStringList>

namespace {

constexpr quint16 vKey = 9;
constexpr quint16 insertKey = 114;  // the Help key's code, which stands for Insert on PC keyboards

// WM_CLASS classes compared without case, as FrontApplicationService::isTerminal does.
bool pastesPrimaryWithShiftInsert(const Platform::FrontApplication &application)
{
    static const QStringList classes{
        QStringLiteral("xterm"), QStringLiteral("uxterm"), QStringLiteral("urxvt"), QStringLiteral("rxvt"),
    };
    return classes.contains(application.windowClass, Qt::CaseInsensitive);
}

// The rxvt family with its perl extensions, whose default set asks before pasting control
// characters.
bool asksBeforePastingControlCharacters(const Platform::FrontApplication &application)
{
    static const QStringList classes{QStringLiteral("urxvt"), QStringLiteral("rxvt")};
    return classes.contains(application.windowClass, Qt::CaseInsensitive);
}

} // namespace

PasteKey PasteKey::forApplication(const Platform::FrontApplication &application)
{
    if (pastesPrimaryWithShiftInsert(application))
        return {{VirtualKeyTable::shift}, insertKey, Selection::primary, asksBeforePastingControlCharacters(application)};
    if (Platform::FrontApplicationService::isTerminal(application))
        return {{VirtualKeyTable::control, VirtualKeyTable::shift}, vKey, Selection::clipboard};
    return {{VirtualKeyTable::control}, vKey, Selection::clipboard};
}
