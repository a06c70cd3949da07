#pragma once

#include <QHash>
#include <QTextLayout>
#include <QWidget>

#include <memory>

class QAction;

// A wrapped, selectable plain text that lays itself out once per width it is asked about: the
// snippet editor's preview. A word-wrapped selectable label measures its whole text several times
// in each layout pass, twice per measure, which for a preview of a few thousand characters held
// the main thread for tens of milliseconds every time a snippet was chosen.
//
// The mouse selects (a double click selects a word), and the selection also becomes the primary
// selection, as everywhere on X11; Copy and Select All work from the keyboard and from the
// context menu, whose two actions the owner names in the interface's language.
class PreviewText final : public QWidget
{
    Q_OBJECT

public:
    explicit PreviewText(QWidget *parent = nullptr);
    ~PreviewText() override;

    void setText(const QString &text);
    QString text() const { return m_text; }
    QString selectedText() const;

    void copy() const;
    void selectAll();

    // The context menu's actions, for their names.
    QAction *copyAction() const { return m_copy; }
    QAction *selectAllAction() const { return m_selectAll; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The layout of the text at `width`, made when a different width is asked for.
    const QTextLayout &layoutAt(int width) const;
    int positionAt(const QPoint &point) const;
    void select(int anchor, int cursor);
    void forgetLayout();

    QString m_text;
    mutable std::unique_ptr<QTextLayout> m_layout;
    mutable int m_layoutWidth = -1;
    // Heights already measured, by width: a layout pass asks about the same few widths again.
    mutable QHash<int, int> m_heights;
    int m_anchor = 0;
    int m_cursor = 0;
    bool m_selecting = false;
    QAction *m_copy = nullptr;
    QAction *m_selectAll = nullptr;
};
