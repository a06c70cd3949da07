#pragma once

#include <QObject>
#include <QString>
#include <QStringView>

#include <memory>

class QPlainTextEdit;
class QTextDocument;

// Puts a text into a plain text area, building the document of a long one beside the main
// thread: filling a document with a megabyte of lines holds the thread for tens of milliseconds,
// longer than a click may wait for its answer (bench_library_page). Until the document is ready
// the area is empty and read-only; a key, a click, a paste or a drop that reaches it first waits
// for the document, so nothing typed goes missing or lands in the text that was there before.
// Whatever the way in, the area ends with no undo history and without emitting textChanged.
class TextAreaLoader final : public QObject
{
    Q_OBJECT

public:
    // From this many UTF-16 units on, or with a line of longLine units or more, the document is
    // built beside the main thread: the area then lays out its first lines once, not once for
    // each step of filling it.
    static constexpr qsizetype backgroundLength = 64 * 1024;
    static constexpr qsizetype longLine = 2'000;
    static bool buildsInBackground(QStringView text);

    explicit TextAreaLoader(QPlainTextEdit *area);
    ~TextAreaLoader() override;

    // Shows `text`; `readOnly` is the area's state once it shows it.
    void load(const QString &text, bool readOnly);
    // True from load() of a long text until its document is in the area.
    bool isLoading() const { return m_pending != nullptr; }
    // Waits for the document being built and puts it in the area.
    void finish();
    // Drops the document being built; the area stays empty.
    void cancel();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Pending;

    void install(QTextDocument *document);

    QPlainTextEdit *m_area;
    std::shared_ptr<Pending> m_pending;
    bool m_readOnly = false;
};
