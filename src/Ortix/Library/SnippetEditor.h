#pragma once

#include "Library/FillInKind.h"
#include "Matching/SearchHit.h"
#include "Placeholders/PlaceholderSyntax.h"

#include <QLocale>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>

#include <functional>
#include <optional>
#include <utility>

class AppearanceSettings;
#include "Library/FillInForm.h"
class InkToggle;
class InsertBar;
#include "Library/KeyRecorder.h"
class LocalizationManager;
class PreviewText;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;
class Store;
class TextAreaLoader;

// The editor pane of one snippet: abbreviation (after the group's prefix) and label, the
// warnings about triggers that collide or overlap, the content in the display placeholder syntax
// with the insert bar above it, a live preview, the three switches with examples, and the dates
// and the character count. It edits a working copy and reports every change of it through its
// handler; it never writes to the store itself. When the library's value of the snippet changes
// elsewhere, the host hands it over with adopt() and the working copy becomes it. One editor
// serves every snippet the user chooses: load() puts another one into the same widgets, since
// building them anew would hold the main thread on each choice.
class SnippetEditor final : public QScrollArea
{
    Q_OBJECT

public:
    using ChangeHandler = std::function<void(const Snippet &snippet)>;

    static constexpr int focusDelayMs = 150;
    static constexpr QSize abbreviationBoxSize{220, 24};
    static constexpr int contentMinimumHeight = 140;
    // The most of the content the preview renders: the box shows a few lines of it, and laying
    // out a whole long text would hold the main thread for seconds.
    static constexpr qsizetype previewLength = 2'000;
    // A content is edited in full up to this many UTF-16 units (about a megabyte of text), with
    // no line past longestEditableLine: laying out one paragraph costs time that grows with the
    // square of its length, and past either limit opening the snippet or a key typed in it would
    // hold the main thread for long (bench_library_page). A longer one is shown as a read-only
    // excerpt, and kept whole.
    static constexpr qsizetype editableLength = 1'048'576;
    static constexpr qsizetype longestEditableLine = 20'000;

    SnippetEditor(Store &store, LocalizationManager &loc, AppearanceSettings &appearance, const Snippet &snippet,
                  bool focusAbbreviationOnAppear, ChangeHandler onChange, QWidget *parent = nullptr);
    ~SnippetEditor() override;

    const Snippet &snippet() const { return m_snippet; }
    LocalizationManager &loc() const { return m_loc; }

    // The host's view of the snippet: the prefix in force and the other snippets whose trigger is
    // the same, or overlaps.
    void setInputs(const QString &prefix, const QList<SearchHit> &conflicts, const QList<SearchHit> &overlaps);
    // The working copy becomes the library's value, and the text area shows its content.
    void adopt(const Snippet &snippet);
    // The library recorded the working copy, edited at `modifiedAt`: the dates show it.
    void followModified(const QDateTime &modifiedAt);
    // Another snippet in the same widgets, as a new editor would show it: from the top, with no
    // undo history, warnings, recorder or form left from the last one. The host sets the inputs
    // of the new snippet next.
    void load(const Snippet &snippet, bool focusAbbreviation);
    // While the host shows no snippet: ends what the last one had open, keeps the widgets.
    void unload();

    // The keywords of the display syntax and the locale of dates, from the interface language.
    PlaceholderSyntax::Language language() const;
    QLocale displayLocale() const;

    // Short enough to edit in full: see editableLength.
    static bool editsInFull(QStringView display);
    // True while the text area shows an excerpt of a content too long to edit here.
    bool showsExcerpt() const { return m_showsExcerpt; }

    QString displayText() const;
    // Appends display text at the end of the content, wherever the caret is.
    void appendDisplay(const QString &text);
    void startRecording();
    void openFillIn(FillInKind kind);

    QString previewText() const;
    // The trigger as typed in the exact case, and the same in the other case.
    std::pair<QString, QString> caseSensitiveSample() const;

    // The controls, for tests and the gallery.
    QLineEdit *abbreviationField() const { return m_abbreviation; }
    QLabel *prefixLabel() const { return m_prefix; }
    QLineEdit *labelField() const { return m_label; }
    QPlainTextEdit *textArea() const { return m_text; }
    // The text area's document while a long content is still being built for it.
    TextAreaLoader *textLoader() const { return m_textLoader; }
    PreviewText *preview() const { return m_preview; }
    QLabel *excerptNotice() const { return m_excerptNotice; }
    QLabel *conflictWarning() const { return m_conflictText; }
    QLabel *overlapWarning() const { return m_overlapText; }
    QWidget *conflictRow() const { return m_conflictRow; }
    QWidget *overlapRow() const { return m_overlapRow; }
    InkToggle *enabledToggle() const { return m_enabled; }
    InkToggle *adaptCaseToggle() const { return m_adaptCase; }
    InkToggle *caseSensitiveToggle() const { return m_caseSensitive; }
    QLabel *caseSensitiveHelp() const { return m_caseSensitiveHelp; }
    QLabel *caseLockedNote() const { return m_caseLocked; }
    QLabel *datesLabel() const { return m_dates; }
    QLabel *countLabel() const { return m_count; }
    InsertBar *insertBar() const { return m_insertBar; }
    KeyRecorder *recorder() const { return m_recorder; }
    FillInForm *openForm() const { return m_form; }

protected:
    void changeEvent(QEvent *event) override;

private:
    QWidget *makeHeader(QWidget *parent);
    QWidget *makeWarning(QWidget *parent, QLabel **text, QLabel **icon);
    QWidget *makeContent(QWidget *parent);
    QWidget *makePreview(QWidget *parent);
    QWidget *makeSwitches(QWidget *parent);
    QWidget *makeFooter(QWidget *parent);
    QWidget *makeFieldLabel(QWidget *parent, const QString &symbol, const QString &key);

    void report();
    // The insert bar's recorder and fill-in forms take the keyboard; when they end it goes back
    // to the field the user was typing in (by default the expansion field).
    QWidget *fieldInUse() const;
    void returnFocus(const QPointer<QWidget> &to);
    void removeRecorder();
    // Ends the recorder and the fill-in form without inserting anything or moving the focus.
    void closeInsertSteps();
    void abbreviationEdited(const QString &text);
    void contentEdited();
    void fillFields();
    void refresh();
    void showDates();
    void restyle();

    Store &m_store;
    LocalizationManager &m_loc;
    AppearanceSettings &m_appearance;
    ChangeHandler m_onChange;
    Snippet m_snippet;
    QString m_prefixText;
    QList<SearchHit> m_conflicts;
    QList<SearchHit> m_overlaps;
    bool m_filling = false;
    bool m_restyling = false;
    bool m_showsExcerpt = false;
    QString m_examplesKey;
    QTimer m_focusAbbreviation;

    QWidget *m_page = nullptr;
    QFrame *m_abbreviationBox = nullptr;
    QLabel *m_prefix = nullptr;
    QLineEdit *m_abbreviation = nullptr;
    QLineEdit *m_label = nullptr;
    QWidget *m_conflictRow = nullptr;
    QLabel *m_conflictIcon = nullptr;
    QLabel *m_conflictText = nullptr;
    QWidget *m_overlapRow = nullptr;
    QLabel *m_overlapIcon = nullptr;
    QLabel *m_overlapText = nullptr;
    QVBoxLayout *m_contentColumn = nullptr;
    InsertBar *m_insertBar = nullptr;
    QPointer<KeyRecorder> m_recorder;
    QPointer<FillInForm> m_form;
    QPlainTextEdit *m_text = nullptr;
    QLabel *m_placeholdersHelp = nullptr;
    QLabel *m_excerptNotice = nullptr;
    QFrame *m_previewBox = nullptr;
    PreviewText *m_preview = nullptr;
    TextAreaLoader *m_textLoader = nullptr;
    // The content last counted for the footer, and its length in characters.
    std::optional<std::pair<QString, qsizetype>> m_counted;
    InkToggle *m_enabled = nullptr;
    InkToggle *m_adaptCase = nullptr;
    QLabel *m_adaptHelp = nullptr;
    QGridLayout *m_examples = nullptr;
    InkToggle *m_caseSensitive = nullptr;
    QLabel *m_caseSensitiveHelp = nullptr;
    QLabel *m_caseLocked = nullptr;
    QList<QWidget *> m_dividers;
    QLabel *m_dates = nullptr;
    QLabel *m_count = nullptr;
    QList<QLabel *> m_mutedLabels;
    struct FieldLabel {
        QLabel *icon = nullptr;
        QLabel *text = nullptr;
        QString symbol;
        QString key;
    };
    QList<FieldLabel> m_fieldLabels;
};
