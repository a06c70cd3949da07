#include "Menus/StatusMenu.h"

#include "Expansion/HotkeyFormatter.h"
#include "Text/Text.h"

#include <QStringList>

namespace StatusMenu {

namespace {

const QString separatorLine = QStringLiteral("\u2014\u2014\u2014");
const QString tabMarker = QStringLiteral("  \u21E5  ");
const QString alternateMarker = QStringLiteral("[\u2325] ");
const QString checkMarker = QStringLiteral("\u2713 ");

QString text(const Item &item)
{
    QString title = item.detail.isEmpty() ? item.title : item.title + u'\t' + item.detail;
    QString line = title.replace(u'\t', tabMarker);
    if (item.isAlternate)
        line.prepend(alternateMarker);
    if (!item.keyEquivalent.isEmpty())
        line += QStringLiteral("   ") + HotkeyFormatter::chord(item.keyModifiers, Text::upper(item.keyEquivalent));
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
