#pragma once

#include <QWidget>

class QMenu;
class QToolButton;
class SnippetEditor;

// The row above the editor's text area that inserts placeholders without typing their syntax:
// a date menu, a key menu (with the key recorder), the cursor and clipboard buttons and a menu of
// fill-in fields and nested snippets. Every insertion goes at the end of the text, in the editor's
// display syntax. When the pane is too narrow for the whole row, the two buttons drop their titles.
class InsertBar final : public QWidget
{
    Q_OBJECT

public:
    // The keys of the key menu, in order.
    static const QStringList keyNames;

    explicit InsertBar(SnippetEditor &editor, QWidget *parent = nullptr);

    // The date entry's title: the preset's name, an example of today's text, and its pattern.
    QString dateTitle(const QString &presetID, const QString &body) const;
    // The key entry's title: the key's display name capitalised, four blanks, and what it inserts.
    QString keyTitle(const QString &keyName) const;

    bool isCompact() const { return m_compact; }
    QToolButton *dateButton() const { return m_date; }
    QToolButton *keyButton() const { return m_key; }
    QToolButton *cursorButton() const { return m_cursor; }
    QToolButton *clipboardButton() const { return m_clipboard; }
    QToolButton *moreButton() const { return m_more; }
    QMenu *dateMenu() const { return m_dateMenu; }
    QMenu *keyMenu() const { return m_keyMenu; }
    QMenu *moreMenu() const { return m_moreMenu; }

    void refresh();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QToolButton *makeButton(const QString &objectName);
    void fillDateMenu();
    void fillKeyMenu();
    void fillMoreMenu();
    void applyLayout();
    int fullWidth() const;

    SnippetEditor &m_editor;
    QToolButton *m_date = nullptr;
    QToolButton *m_key = nullptr;
    QToolButton *m_cursor = nullptr;
    QToolButton *m_clipboard = nullptr;
    QToolButton *m_more = nullptr;
    QMenu *m_dateMenu = nullptr;
    QMenu *m_keyMenu = nullptr;
    QMenu *m_moreMenu = nullptr;
    bool m_compact = false;
};
