#include "Menus/StatusMenu.h"

#include "Platform/HotKeyService.h"
#include "Text/Text.h"

#include <QStringList>

namespace StatusMenu {

namespace {

const QString separatorLine = QStringLiteral("\u2014\u2014\u2014");
const QString tabMarker = QStringLiteral("  \u21E5  ");
const QString alternateMarker = QStringLiteral("[\u2325] ");
const QString checkMarker = QStringLiteral("\u2713 ");

QString modifierGlyphs(quint32 mask)
{
    QString glyphs;
    if (mask & Platform::HotKeyMask::control)
        glyphs += QChar(0x2303);
    if (mask & Platform::HotKeyMask::option)
        glyphs += QChar(0x2325);
    if (mask & Platform::HotKeyMask::shift)
        glyphs += QChar(0x21E7);
    if (mask & Platform::HotKeyMask::command)
        glyphs += QChar(0x2318);
    return glyphs;
}

QString text(const Item &item)
{
    QString title = item.detail.isEmpty() ? item.title : item.title + u'\t' + item.detail;
    QString line = title.replace(u'\t', tabMarker);
    if (item.isAlternate)
        line.prepend(alternateMarker);
    if (!item.keyEquivalent.isEmpty())
        line += QStringLiteral("   ") + modifierGlyphs(item.keyModifiers) + Text::upper(item.keyEquivalent);
    if (item.checked)
        line.prepend(checkMarker);
    if (!item.enabled && item.action == Action::none && !item.hasSubmenu)
        line = u'(' + line + u')';
    return line;
}

void appendLines(const Items &items, int depth, QStringList &lines)
{
    const QString indent(2 * depth, u' ');
    for (const Item &item : items) {
        if (item.isSeparator) {
            lines.append(indent + separatorLine);
            continue;
        }
        lines.append(indent + text(item));
        if (item.hasSubmenu)
            appendLines(item.submenu, depth + 1, lines);
    }
}

} // namespace

Item separator()
{
    Item item;
    item.isSeparator = true;
    return item;
}

QString dump(const Items &items)
{
    QStringList lines;
    appendLines(items, 0, lines);
    return lines.join(u'\n') + u'\n';
}

} // namespace StatusMenu
