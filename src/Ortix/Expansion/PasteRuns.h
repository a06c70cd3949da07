#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// A text cut for a target that asks before it pastes control characters (urxvt as installed asks
// "Pasting 2 control characters, continue?", and the user's next keys would answer it): the runs
// of other characters are pasted, and each line break becomes a press of Return and each tab one
// of Tab, as the user would type them. The other C0 control characters have no key that types
// them into a terminal's program without side effects, and are left out.
namespace PasteRuns {

struct Run {
    QString text;     // to paste; empty for a key
    quint16 key = 0;  // the virtual key code to press instead

    bool operator==(const Run &) const = default;
};

inline constexpr quint16 returnKey = 36;
inline constexpr quint16 tabKey = 48;

// "\r\n", "\n" and "\r" each give one Return.
QList<Run> split(const QString &text);

} // namespace PasteRuns
