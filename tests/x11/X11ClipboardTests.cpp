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

// Emptied after an expansion, the clipboard goes on as before: what another program copies next is
// read from it, and the next expansion's text is ours until another program copies again, which
// Qt must still hear of while it holds the clipboard.
TEST(QtClipboardService, AnEmptiedClipboardStillFollowsEveryOwner)
{
    const std::unique_ptr<X11Test::TkTarget> other = X11Test::TkTarget::start();
    ASSERT_TRUE(other);
    QtClipboardService clipboard;

    clipboard.writeTransientText(QStringLiteral("expansion"));
    clipboard.restore({});
    EXPECT_FALSE(clipboard.ownsClipboard());
    EXPECT_FALSE(clipboard.text());

    ASSERT_TRUE(other->eval(QStringLiteral("clipboard clear; clipboard append {theirs}; set _ ok")));
    ASSERT_TRUE(X11Test::waitFor([&] { return clipboard.text() == QStringLiteral("theirs"); }));
    EXPECT_FALSE(clipboard.ownsClipboard());

    clipboard.writeTransientText(QStringLiteral("again"));
    EXPECT_TRUE(clipboard.ownsClipboard());
    EXPECT_TRUE(X11Test::waitFor([&] { return foreignRead(*other, QStringLiteral("UTF8_STRING")) == QStringLiteral("again"); }));

    ASSERT_TRUE(other->eval(QStringLiteral("clipboard clear; clipboard append {later}; set _ ok")));
    EXPECT_TRUE(X11Test::waitFor([&] { return !clipboard.ownsClipboard(); }));
    EXPECT_EQ(clipboard.text(), QStringLiteral("later"));
}

// A program that owes a paste (it was sent the paste key while the expansion was there) gets the
// expansion on its next fetch of that selection, from any of its windows and however the request
// is stamped, while others, and it the time after, get what was put back. Asking what there is
// (TARGETS) is not the paste. A text too long for one request is refused: that paste pastes
// nothing, and the debt is paid all the same.
TEST(QtClipboardService, AnOwedFetchGetsTheExpansionOnceAndOnlyInTheProgramThatOwesIt)
{
    const std::unique_ptr<X11Test::TkTarget> target = X11Test::TkTarget::start();
    const std::unique_ptr<X11Test::TkTarget> other = X11Test::TkTarget::start(QStringLiteral("other"));
    ASSERT_TRUE(target && other);
    ASSERT_TRUE(target->eval(QStringLiteral("toplevel .second; set _ ok")));
    bool ok = false;
    const quint32 targetWindow = target->eval(QStringLiteral("winfo id .")).value_or(QString()).toUInt(&ok, 0);
    ASSERT_TRUE(ok);
    QtClipboardService clipboard;
    const ClipboardSnapshot copied{{{QStringLiteral("text/plain"), QByteArray("copied")}}};
    const QString expansion = QStringLiteral("expansion ✓");
    const auto fetch = [](X11Test::TkTarget &program, const char *selection, const char *type,
                          const char *window = ".") {
        return program.eval(QStringLiteral("selection get -displayof %1 -selection %2 -type %3")
                                .arg(QLatin1String(window), QLatin1String(selection), QLatin1String(type)));
    };

    for (const char *name : {"CLIPBOARD", "PRIMARY"}) {
        SCOPED_TRACE(name);
        ClipboardService &selection = qstrcmp(name, "PRIMARY") == 0 ? *clipboard.primarySelection() : clipboard;
        QSignalSpy paid(&selection, &ClipboardService::owedTextFetched);
        selection.writeTransientText(expansion);
        selection.restore(copied);
        selection.oweText(targetWindow, expansion);
        EXPECT_EQ(fetch(*other, name, "UTF8_STRING"), QStringLiteral("copied"));
        const std::optional<QString> targets = fetch(*target, name, "TARGETS");
        EXPECT_TRUE(targets && targets->contains(QStringLiteral("UTF8_STRING"))) << targets.value_or(QString()).toStdString();
        EXPECT_EQ(paid.count(), 0) << "asking what there is paid the debt";
        EXPECT_EQ(fetch(*target, name, "UTF8_STRING", ".second"), expansion);
        EXPECT_EQ(paid.count(), 1);
        EXPECT_EQ(fetch(*target, name, "UTF8_STRING"), QStringLiteral("copied"));

        // In Latin-1 where the program asks for STRING.
        selection.writeTransientText(QStringLiteral("plain ü"));
        selection.restore(copied);
        selection.oweText(targetWindow, QStringLiteral("plain ü"));
        EXPECT_EQ(fetch(*target, name, "STRING"), QStringLiteral("plain ü"));

        // A new text ends the debt.
        selection.restore(copied);
        selection.oweText(targetWindow, expansion);
        selection.writeTransientText(QStringLiteral("next"));
        EXPECT_EQ(fetch(*target, name, "UTF8_STRING"), QStringLiteral("next"));
    }

    // 18 MB of UTF-8, more than one request carries even with big requests.
    const QString tooLong(18'000'000, u'y');
    clipboard.writeTransientText(QStringLiteral("long"));
    clipboard.restore(copied);
    clipboard.oweText(targetWindow, tooLong);
    EXPECT_EQ(fetch(*target, "CLIPBOARD", "UTF8_STRING"), std::nullopt);
    EXPECT_EQ(fetch(*target, "CLIPBOARD", "UTF8_STRING"), QStringLiteral("copied"));
}

} // namespace
