#include "Text/BackspaceCount.h"

#include <gtest/gtest.h>

namespace {

// What one BackSpace deleted, measured on an X server for each toolkit (Tk 8.6 text, Qt 6
// QLineEdit/QTextEdit/QPlainTextEdit, GTK 3.24 GtkEntry/GtkTextView): the presses that erase
// each text completely.
TEST(BackspaceCount, MatchesWhatEachToolkitDeletesPerPress)
{
    using BackspaceCount::Unit;
    const struct {
        const char *name;
        QString text;
        int codePointWidgets;
        int gtk;
    } cases[] = {
        {"plain letters", QStringLiteral("sig"), 3, 3},
        {"a precomposed letter", QString::fromUtf8("caf\u00e9"), 4, 4},
        {"e with a combining acute", QString::fromUtf8("cafe\u0301"), 5, 4},
        {"two combining marks", QString::fromUtf8("e\u0301\u0323"), 3, 1},
        {"Cyrillic with a combining breve", QString::fromUtf8("\u0438\u0306"), 2, 1},
        {"an emoji outside the BMP", QString::fromUtf8("\U0001F600"), 1, 1},
        {"an emoji with a skin tone", QString::fromUtf8("\U0001F44D\U0001F3FD"), 2, 1},
        {"a family joined by ZWJ", QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467"), 5, 1},
        {"a flag", QString::fromUtf8("\U0001F1E9\U0001F1EA"), 2, 1},
        {"a heart with its emoji selector", QString::fromUtf8("\u2764\uFE0F"), 2, 1},
        {"Devanagari with a vowel sign", QString::fromUtf8("\u0915\u093F"), 2, 2},
        {"Thai with a vowel mark", QString::fromUtf8("\u0E01\u0E34"), 2, 2},
        {"nothing", QString(), 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BackspaceCount::of(c.text, Unit::codePoint), c.codePointWidgets);
        EXPECT_EQ(BackspaceCount::of(c.text, Unit::gtk), c.gtk);
    }
}

} // namespace
