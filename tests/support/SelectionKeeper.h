#pragma once

#include "X11TestSupport.h"

#include <QString>

#include <optional>

namespace X11Test {

// A Tk window of its own as the program the user copied and selected in: it owns the CLIPBOARD
// and PRIMARY selections with the given texts, and reads them back through the X server once
// another program owns them. The texts go into Tcl braces: no braces or backslashes in them.
inline bool keepSelections(TkTarget &keeper, const QString &clipboard, const QString &primary)
{
    const QString script = QStringLiteral(
        "set ::keptPrimary {%2}; "
        "proc keptPrimary {offset max} {string range $::keptPrimary $offset [expr {$offset + $max - 1}]}; "
        // Tk answers UTF8_STRING from a STRING handler, in UTF-8.
        "selection handle -selection PRIMARY . keptPrimary; "
        "selection own -selection PRIMARY .; "
        "clipboard clear; clipboard append -- {%1}; set _ ok")
                               .arg(clipboard, primary);
    return keeper.eval(script) == QStringLiteral("ok");
}

// The text of "CLIPBOARD" or "PRIMARY" as UTF-8, whoever owns it; nothing when it has no owner.
inline std::optional<QString> selectionText(TkTarget &reader, const QString &selection)
{
    return reader.eval(QStringLiteral("selection get -selection %1 -type UTF8_STRING").arg(selection));
}

} // namespace X11Test
