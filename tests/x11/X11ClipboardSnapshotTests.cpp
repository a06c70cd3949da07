#include "Platform/X11/QtClipboardService.h"
#include "Platform/X11/X11SelectionReader.h"
#include "X11SelectionOwner.h"
#include "X11TestSupport.h"

#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>

#include <gtest/gtest.h>

using namespace Platform;
using Target = X11SelectionOwner::Target;

namespace {

QByteArray utf16(const QString &text, bool withMark)
{
    QByteArray bytes;
    if (withMark)
        bytes.append("\xff\xfe", 2);
    bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return bytes;
}

std::string describe(const ClipboardSnapshot &snapshot)
{
    std::string out;
    for (const ClipboardSnapshot::Format &format : snapshot.formats)
        out += format.mimeType.toStdString() + "=" + format.data.left(40).toHex().toStdString() + " (" +
            std::to_string(format.data.size()) + ") ";
    return out;
}

// The snapshot read straight from the owner holds the formats Qt's own reading of the clipboard
// holds, and besides them the bytes of the old text targets as the owner gave them; the direct
// one is returned.
ClipboardSnapshot expectSameAsQt(QtClipboardService &clipboard, const QList<Target> &targets,
                                 const X11SelectionOwner::Options &options = {})
{
    const std::unique_ptr<X11SelectionOwner> owner = X11SelectionOwner::start(targets, options);
    EXPECT_TRUE(owner);
    if (!owner)
        return {};
    EXPECT_TRUE(X11Test::waitFor([&] { return !clipboard.ownsClipboard(); }));
    // Qt learns of the new owner from its own event queue.
    EXPECT_TRUE(X11Test::waitFor([&] { return clipboard.snapshotThroughQt().formats == clipboard.snapshot().formats; }, 3000))
        << "direct: " << describe(clipboard.snapshot()) << "\nQt:     " << describe(clipboard.snapshotThroughQt());
    const ClipboardSnapshot direct = clipboard.snapshot();
    EXPECT_EQ(direct.formats, clipboard.snapshotThroughQt().formats);
    EXPECT_FALSE(direct.isEmpty());
    QList<ClipboardSnapshot::Format> legacy;
    for (const Target &target : targets) {
        if ((target.name == "STRING" || target.name == "TEXT") && !target.refused && options.answers && options.answersTargets)
            legacy.append({QString::fromLatin1(target.name), target.data});
    }
    EXPECT_EQ(direct.legacyText, legacy);
    return direct;
}

TEST(ClipboardSnapshot, ReadFromTheOwnerEqualsQtsReading)
{
    QtClipboardService clipboard;
    const QByteArray binary("\x00\x01\x02\xff\xfe\x00tail", 10);
    const struct {
        const char *name;
        QList<Target> targets;
    } cases[] = {
        {"text and html as a browser offers them",
         {{"TIMESTAMP", QByteArray(4, '\1'), "INTEGER", 32},
          {"MULTIPLE", "", "ATOM", 8},
          {"text/html", utf16(QStringLiteral("<b>Grüße</b>"), true)},
          {"UTF8_STRING", QStringLiteral("Grüße ✓").toUtf8() + '\0'},
          {"STRING", "Gr\xfc\xdf" "e"},
          {"TEXT", "Gruesse"},
          {"COMPOUND_TEXT", "Gruesse"}}},
        {"Latin-1 text only, and html in UTF-16 without a mark",
         {{"STRING", "caf\xe9"}, {"text/html", utf16(QStringLiteral("<i>café</i>"), false)}}},
        {"malformed UTF-8 and eight-bit html ending in a NUL",
         {{"UTF8_STRING", "ab\xc3(\xff"}, {"text/html", QByteArray("<p>x</p>\0", 9)}}},
        {"files and custom bytes",
         {{"text/x-moz-url", "file:///tmp/a.txt"},
          {"x-special/gnome-copied-files", "copy\nfile:///tmp/a.txt"},
          {"application/x-ortix-test", binary},
          {"image/png", binary + binary},
          {"application/x-qt-image", binary},
          {"text/plain", "plain target"},
          {"SAVE_TARGETS", "", "ATOM", 8}}},
        {"the password manager's mark", {{"UTF8_STRING", "secret text"}, {"x-kde-passwordManagerHint", "secret"}}},
        {"a target the owner refuses and an empty one",
         {{"application/x-unknown", "x", {}, 8, true}, {"UTF8_STRING", "kept"}, {"application/x-empty", ""}}},
        {"32-bit items", {{"application/x-numbers", QByteArray("\x01\x00\x00\x00\x02\x00\x00\x00", 8), "CARDINAL", 32}}},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        expectSameAsQt(clipboard, testCase.targets);
    }
}

TEST(ClipboardSnapshot, TheOldTextTargetsComeBackByteForByte)
{
    QtClipboardService clipboard;
    // The owner's STRING and TEXT are not the Latin-1 of its text: Qt would rebuild them so.
    const QByteArray utf8 = QStringLiteral("Grüße ✓ Привет").toUtf8();
    const QByteArray string("Gr\xfc\xdf" "e * Privet");
    const QByteArray text("Gruesse * Privet\0", 17);
    const ClipboardSnapshot saved =
        expectSameAsQt(clipboard, {{"UTF8_STRING", utf8}, {"STRING", string}, {"TEXT", text}});
    clipboard.writeTransientText(QStringLiteral("expansion"));
    clipboard.restore(saved);
    ASSERT_TRUE(clipboard.ownsClipboard());
    EXPECT_EQ(clipboard.snapshot().legacyText, saved.legacyText) << "a snapshot of the restored data keeps them";

    // Another program reads them while the main thread serves the clipboard.
    std::optional<QList<X11SelectionReader::Target>> read;
    std::atomic<bool> done = false;
    std::thread reader([&] {
        X11SelectionReader selection;
        read = selection.read("CLIPBOARD", [](const QList<QByteArray> &) {
            return QList<QByteArray>{"UTF8_STRING", "STRING", "TEXT"};
        });
        done = true;
    });
    EXPECT_TRUE(X11Test::waitFor([&] { return done.load(); }));
    reader.join();
    ASSERT_TRUE(read);
    QHash<QByteArray, QByteArray> bytes;
    for (const X11SelectionReader::Target &target : *read)
        bytes.insert(target.name, target.data);
    EXPECT_EQ(bytes.value("UTF8_STRING"), utf8);
    EXPECT_EQ(bytes.value("STRING"), string);
    EXPECT_EQ(bytes.value("TEXT"), text);
    // Our own read of the text in between is the text, not one of the old targets.
    EXPECT_EQ(clipboard.text(), QStringLiteral("Grüße ✓ Привет"));
}

TEST(ClipboardSnapshot, GeneratedClipboardsReadAsQtReadsThem)
{
    QtClipboardService clipboard;
    QRandomGenerator random(15);
    const QList<QByteArray> names{"UTF8_STRING", "STRING", "TEXT", "text/html", "text/uri-list", "image/png",
                                  "application/rtf", "application/x-ortix-a", "application/x-ortix-b",
                                  "TIMESTAMP", "text/plain;charset=utf-8"};
    const auto bytes = [&] {
        QByteArray data;
        const int size = int(random.bounded(1, 200));
        for (int i = 0; i < size; ++i) {
            // Mostly text, now and then a NUL or a byte of the upper half.
            const quint32 pick = random.bounded(20);
            data.append(pick == 0 ? '\0' : pick == 1 ? char(0x80 + random.bounded(128)) : char('a' + random.bounded(26)));
        }
        return data;
    };
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        QList<Target> targets;
        for (const QByteArray &name : names) {
            if (random.bounded(2))
                targets.append({name, name == "text/html" && random.bounded(2) ? utf16(QString::fromLatin1(bytes()), true) : bytes()});
        }
        std::shuffle(targets.begin(), targets.end(), std::mt19937(round));
        expectSameAsQt(clipboard, targets);
    }
}

TEST(ClipboardSnapshot, LargeDataComesInPiecesWhole)
{
    QtClipboardService clipboard;
    QByteArray html("<p>");
    while (html.size() < 300'000)
        html += "a long table row of figures, ";
    const QByteArray image(180'000, '\x7f');
    X11SelectionOwner::Options pieces;
    pieces.incrAbove = 64 * 1024;
    pieces.incrPiece = 16 * 1024;
    const QList<Target> targets{{"UTF8_STRING", "short"}, {"text/html", html}, {"image/png", image}};
    const ClipboardSnapshot snapshot = expectSameAsQt(clipboard, targets, pieces);
    ASSERT_EQ(snapshot.formats.size(), 3) << describe(snapshot);
    EXPECT_EQ(snapshot.formats.at(1).data, html);
    EXPECT_EQ(snapshot.formats.at(2).data, image);
}

TEST(ClipboardSnapshot, AnOwnerThatNeverAnswersCostsOneWaitAndLeavesTheNextReadWhole)
{
    X11SelectionReader reader(std::chrono::milliseconds(300));
    const auto everything = [](const QList<QByteArray> &offered) { return offered; };
    {
        X11SelectionOwner::Options silent;
        silent.answers = false;
        const auto owner = X11SelectionOwner::start({{"UTF8_STRING", "never"}}, silent);
        ASSERT_TRUE(owner);
        const auto read = reader.read("CLIPBOARD", everything);
        ASSERT_TRUE(read);
        EXPECT_TRUE(read->isEmpty());
    }
    {
        // It lists its targets, then keeps their data to itself: those are left out, not waited
        // for one by one.
        X11SelectionOwner::Options listsOnly;
        listsOnly.answersTargets = false;
        const auto owner = X11SelectionOwner::start({{"UTF8_STRING", "a"}, {"text/html", "b"}}, listsOnly);
        ASSERT_TRUE(owner);
        const auto read = reader.read("CLIPBOARD", everything);
        ASSERT_TRUE(read);
        ASSERT_EQ(read->size(), 3);
        EXPECT_TRUE(read->at(1).data.isNull());
        EXPECT_TRUE(read->at(2).data.isNull());
    }
    // Once an owner answers again, everything is read.
    const auto owner = X11SelectionOwner::start({{"UTF8_STRING", "answered"}, {"text/html", "<b>yes</b>"}});
    ASSERT_TRUE(owner);
    const auto read = reader.read("CLIPBOARD", [](const QList<QByteArray> &offered) {
        return QList<QByteArray>{offered.at(2)};  // only what is picked is read
    });
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 3);
    EXPECT_EQ(read->at(0).name, "TARGETS");
    EXPECT_TRUE(read->at(1).data.isNull());
    EXPECT_EQ(read->at(2).name, "text/html");
    EXPECT_EQ(read->at(2).data, "<b>yes</b>");
}

} // namespace
