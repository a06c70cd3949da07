#pragma once

#include "Matching/SearchHit.h"

#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class AppearanceSettings;
class LocalizationManager;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class Store;

// The quick-add form: the selected text as the content of a new snippet, an abbreviation typed
// after the prefix of the chosen group, a label and the group (or a new one). Add stores the
// snippet, Cancel drops it; a refused Add (nothing to add, a trigger already taken, a library that
// cannot be written) changes nothing and says so through refused(). Drawn in the device palette.
class QuickAddView : public QWidget
{
    Q_OBJECT

public:
    using CloseHandler = std::function<void()>;
    using AddedHandler = std::function<void(const Snippet &snippet)>;

    static constexpr int formWidth = 520;

    QuickAddView(Store &store, const LocalizationManager &loc, const AppearanceSettings &appearance,
                 const QString &initialText, CloseHandler close, AddedHandler onAdded, QWidget *parent = nullptr);

    // The abbreviation without any whitespace, and without the group's prefix when it was typed
    // in front (once).
    QString trimmed() const;
    // The snippet, in any group and enabled or not, whose trigger the new one would repeat.
    std::optional<SearchHit> taken() const;
    bool canAdd() const;
    // Stores the snippet, tells the caller and closes; refused() instead when canAdd() is false.
    void add();

    // The snippet's content: what the editor holds, or the whole text when the editor shows only
    // its beginning (see QuickAddText).
    QString content() const;
    // True while the editor shows an excerpt of a text too long to lay out at once.
    bool showsExcerpt() const { return m_showsExcerpt; }

    // A line over the content saying why it holds what it holds (nothing could be copied, for
    // example); an empty text removes it.
    void setNotice(const QString &text);

    // The chosen group; none means a new group.
    std::optional<QUuid> groupID() const { return m_groupID; }
    void setGroupID(const std::optional<QUuid> &groupID);

Q_SIGNALS:
    // Add was asked for but cannot be done: the panel beeps.
    void refused();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *makeAbbreviationSection();
    QWidget *makeLabelSection();
    QWidget *makeContentSection();
    QWidget *makeGroupRow();
    QWidget *makeButtonRow();
    QLabel *makeCaption(const QString &key);

    void reloadGroups();
    void groupPicked(int index);
    void refresh();
    void restyle();
    // Takes the text the form opened with: in full, as an excerpt, or not at all (too long).
    void takeInitialText(const QString &text);
    // The group to store into: the chosen one, or a new one when none is chosen or the chosen one
    // was removed while the form was open.
    QUuid destinationGroup();

    Store &m_store;
    const LocalizationManager &m_loc;
    const AppearanceSettings &m_appearance;
    CloseHandler m_close;
    AddedHandler m_onAdded;

    std::optional<QUuid> m_groupID;
    // The chosen group's name as last seen, to make it again if it goes away meanwhile.
    QString m_groupName;
    bool m_focusedOnce = false;
    // The text behind an excerpt; empty while the editor holds the content itself.
    QString m_fullText;
    bool m_showsExcerpt = false;
    bool m_noticeIsWarning = false;

    QLabel *m_heading = nullptr;
    QFrame *m_abbreviationBox = nullptr;
    QLabel *m_prefix = nullptr;
    QLineEdit *m_abbreviation = nullptr;
    QWidget *m_takenNotice = nullptr;
    QLabel *m_takenIcon = nullptr;
    QLabel *m_takenText = nullptr;
    QLineEdit *m_label = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QLabel *m_notice = nullptr;
    QComboBox *m_groups = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_add = nullptr;
    QList<QLabel *> m_captions;
    QLabel *m_keys = nullptr;
};
