#include "Platform/X11/QtClipboardService.h"
#include "X11TestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Platform;

namespace {

// What the clipboard holds in the format, as another program reads it. Tk gives the bytes of types
// it does not know as a list of hexadecimal numbers ("0x73 0x65").
std::optional<QString> foreignRead(X11Test::TkTarget &target, const QString &type)
{
    const std::optional<QString> read = target.eval(QStringLiteral("clipboard get -type ") + type);
    if (!read || !read->startsWith(QLatin1String("0x")))
        return read;
    QByteArray bytes;
    for (const QString &number : read->split(u' ', Qt::SkipEmptyParts))
        bytes.append(static_cast<char>(number.toInt(nullptr, 16)));
    return QString::fromUtf8(bytes);
}

TEST(QtClipboardService, SnapshotAndRestoreKeepEveryFormatOfAnotherProgram)
{
    const std::unique_ptr<X11Test::TkTarget> owner = X11Test::TkTarget::start();
    ASSERT_TRUE(owner);
    QtClipboardService clipboard;
    QSignalSpy changes(&clipboard, &ClipboardService::changed);

    // Another program copies text with a format of its own.
    ASSERT_TRUE(owner->eval(QStringLiteral(
        "clipboard clear; clipboard append -type UTF8_STRING -format UTF8_STRING {naïve}; "
        "clipboard append -type application/x-ortix-test {custom bytes}; set _ ok")));
    ASSERT_TRUE(X11Test::waitFor([&] { return clipboard.text() == QStringLiteral("naïve"); }));
    EXPECT_FALSE(clipboard.ownsClipboard());

    const ClipboardSnapshot saved = clipboard.snapshot();
    EXPECT_FALSE(saved.isSecret());
    bool hasCustom = false;
    for (const ClipboardSnapshot::Format &format : saved.formats) {
        if (format.mimeType == QStringLiteral("application/x-ortix-test")) {
            hasCustom = true;
            EXPECT_EQ(format.data, QByteArray("custom bytes"));
        }
    }
    EXPECT_TRUE(hasCustom);

    // The expansion goes in marked for clipboard managers to skip.
    const quint64 countBefore = clipboard.changeCount();
    clipboard.writeTransientText(QStringLiteral("expansion ✓"));
    EXPECT_TRUE(clipboard.ownsClipboard());
    EXPECT_EQ(clipboard.text(), QStringLiteral("expansion ✓"));
    EXPECT_GT(clipboard.changeCount(), countBefore);
    // The other program learns it lost the clipboard from its own event queue, which a loaded
    // machine may not have handled yet when the question arrives.
    EXPECT_TRUE(X11Test::waitFor([&] {
        return foreignRead(*owner, QStringLiteral("UTF8_STRING")) == QStringLiteral("expansion ✓");
    }));
    EXPECT_EQ(foreignRead(*owner, QStringLiteral("x-kde-passwordManagerHint")), QStringLiteral("secret"));
    EXPECT_TRUE(clipboard.snapshot().isSecret());

    // Put back, both formats reach other programs again.
    clipboard.restore(saved);
    EXPECT_TRUE(X11Test::waitFor([&] {
        return foreignRead(*owner, QStringLiteral("UTF8_STRING")) == QStringLiteral("naïve");
    }));
    EXPECT_EQ(foreignRead(*owner, QStringLiteral("application/x-ortix-test")), QStringLiteral("custom bytes"));
    const std::optional<QString> targets = owner->eval(QStringLiteral("clipboard get -type TARGETS"));
    ASSERT_TRUE(targets);
    EXPECT_TRUE(targets->contains(QLatin1String("application/x-ortix-test"))) << targets->toStdString();
    EXPECT_FALSE(targets->contains(QLatin1String("x-kde-passwordManagerHint"))) << targets->toStdString();
    // Each target once: the protocol's own ones are answered by the new owner, not copied.
    const QStringList offered = targets->split(u' ', Qt::SkipEmptyParts);
    for (const QString &target : offered)
        EXPECT_EQ(offered.count(target), 1) << target.toStdString() << " in " << targets->toStdString();
    EXPECT_TRUE(offered.contains(QStringLiteral("TARGETS"))) << targets->toStdString();
    EXPECT_FALSE(clipboard.snapshot().isSecret());
    EXPECT_GT(changes.count(), 0);

    // An empty snapshot leaves the clipboard empty.
    clipboard.restore({});
    EXPECT_FALSE(clipboard.text());
}

TEST(QtClipboardService, KnowsWhenAnotherProgramHasFetchedTheTransientText)
{
    const std::unique_ptr<X11Test::TkTarget> target = X11Test::TkTarget::start();
    ASSERT_TRUE(target);
    QtClipboardService clipboard;

    clipboard.writeTransientText(QStringLiteral("expansion"));
    EXPECT_FALSE(clipboard.transientTextFetched());
    // Our own reads, and a clipboard manager asking whether the contents are secret, fetch nothing.
    EXPECT_EQ(clipboard.text(), QStringLiteral("expansion"));
    EXPECT_TRUE(clipboard.snapshot().isSecret());
    EXPECT_EQ(foreignRead(*target, QStringLiteral("x-kde-passwordManagerHint")), QStringLiteral("secret"));
    EXPECT_FALSE(clipboard.transientTextFetched());

    // A paste in another program asks for the text.
    EXPECT_EQ(foreignRead(*target, QStringLiteral("UTF8_STRING")), QStringLiteral("expansion"));
    EXPECT_TRUE(clipboard.transientTextFetched());

    // The next text starts unfetched; so does a clipboard that is no longer ours.
    clipboard.writeTransientText(QStringLiteral("next"));
    EXPECT_FALSE(clipboard.transientTextFetched());
    ASSERT_TRUE(target->eval(QStringLiteral("clipboard clear; clipboard append {theirs}; set _ ok")));
    ASSERT_TRUE(X11Test::waitFor([&] { return !clipboard.ownsClipboard(); }));
    EXPECT_FALSE(clipboard.transientTextFetched());
}

} // namespace
