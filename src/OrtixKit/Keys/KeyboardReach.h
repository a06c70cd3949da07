#pragma once

#include <QSet>
#include <QString>

// What the current keyboard layout can type: the text each key produces alone, with Shift, and
// with the third-level modifier (AltGr, with or without Shift). Dead keys type nothing and so are
// in none of the sets. Built by the platform's keyboard layout reader.
struct KeyboardReach {
    QString layoutID;       // XKB "layout" or "layout(variant)"
    bool isJIS = false;
    QSet<QString> plain;
    QSet<QString> shifted;
    QSet<QString> withOption;

    bool operator==(const KeyboardReach &) const = default;
};
