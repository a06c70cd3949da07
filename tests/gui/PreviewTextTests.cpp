// The editor's preview lays its text out itself: it must wrap like the text it shows, and select
// and copy like any selectable text.
#include "Library/PreviewText.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

struct ShownPreview {
    ShownPreview(const QString &text, int width)
    {
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        preview = new PreviewText(&window);
        preview->setText(text);
        column->addWidget(preview);
        column->addStretch(1);
        window.resize(width, 400);
        window.show();
        QApplication::processEvents();
    }

    QWidget window;
    PreviewText *preview = nullptr;
};

TEST(PreviewText, WrapsToItsWidthAndKeepsLineBreaks)
{
    const QString words = QStringLiteral("signature address meeting regards invoice caf\u00e9 thanks ");
    ShownPreview shown(words.repeated(20), 600);
    const QFontMetrics metrics(shown.preview->font());
    const int line = metrics.lineSpacing();

    const int wide = shown.preview->heightForWidth(600);
    const int narrow = shown.preview->heightForWidth(200);
    EXPECT_GT(wide, line);
    EXPECT_GT(narrow, wide * 2);
    // The layout gives the widget the height the text needs at its width.
    EXPECT_EQ(shown.preview->height(), wide);

    // Each line feed starts a line; a carriage return before it adds none.
    const struct {
        QString text;
        int lines;
    } cases[] = {
        {QStringLiteral("one"), 1},
        {QStringLiteral("one\ntwo\nthree"), 3},
        {QStringLiteral("one\r\ntwo"), 2},
        {QStringLiteral("one\n\nthree"), 3},
        {QString(), 1},
    };
    for (const auto &c : cases) {
        shown.preview->setText(c.text);
        EXPECT_NEAR(shown.preview->heightForWidth(600), c.lines * line, c.lines) << c.text.toStdString();
    }

    // A word longer than the width breaks rather than running out of the box.
    shown.preview->setText(QString(400, u'x'));
    EXPECT_GT(shown.preview->heightForWidth(200), 3 * line);
}

TEST(PreviewText, TheMouseAndTheKeyboardSelectAndCopy)
{
    ShownPreview shown(QStringLiteral("first line here\nsecond line"), 600);
    PreviewText &preview = *shown.preview;
    const int line = QFontMetrics(preview.font()).lineSpacing();
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    EXPECT_FALSE(preview.copyAction()->isEnabled());

    // A drag across the first line selects it.
    QTest::mousePress(&preview, Qt::LeftButton, Qt::NoModifier, QPoint(0, line / 2));
    QMouseEvent move(QEvent::MouseMove, QPointF(590, line / 2), preview.mapToGlobal(QPointF(590, line / 2)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&preview, &move);
    QTest::mouseRelease(&preview, Qt::LeftButton, Qt::NoModifier, QPoint(590, line / 2));
    EXPECT_EQ(preview.selectedText(), QStringLiteral("first line here"));
    EXPECT_TRUE(preview.copyAction()->isEnabled());
    if (clipboard->supportsSelection()) {
        EXPECT_EQ(clipboard->text(QClipboard::Selection), QStringLiteral("first line here"));
    }

    // Control+C copies what is selected; the preview takes the key before a window shortcut would.
    QAction windowCopy(&shown.window);
    windowCopy.setShortcut(QKeySequence::Copy);
    shown.window.addAction(&windowCopy);
    int windowCopies = 0;
    QObject::connect(&windowCopy, &QAction::triggered, [&] { ++windowCopies; });
    preview.setFocus();
    QTest::keyClick(&preview, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), QStringLiteral("first line here"));
    EXPECT_EQ(windowCopies, 0);

    // A double click selects the word under the pointer, without the space after it.
    const int secondLine = line + line / 2;
    const int insideSecond = QFontMetrics(preview.font()).horizontalAdvance(QStringLiteral("sec"));
    QTest::mouseDClick(&preview, Qt::LeftButton, Qt::NoModifier, QPoint(insideSecond, secondLine));
    EXPECT_EQ(preview.selectedText(), QStringLiteral("second"));

    QTest::keyClick(&preview, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(preview.selectedText(), preview.text());

    // A new text starts with nothing selected.
    preview.setText(QStringLiteral("other"));
    EXPECT_TRUE(preview.selectedText().isEmpty());
    EXPECT_FALSE(preview.copyAction()->isEnabled());
}

} // namespace
