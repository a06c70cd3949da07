#include "Library/TextAreaLoader.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QThread>
#include <QThreadPool>

#include <condition_variable>
#include <mutex>

// What the builder and the main thread share: the finished document, once it belongs to the main
// thread, or the word that nobody wants it any more.
struct TextAreaLoader::Pending {
    std::mutex mutex;
    std::condition_variable done;
    QTextDocument *document = nullptr;
    bool ready = false;
    bool abandoned = false;
};

namespace {

bool reachesTheText(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::DragEnter:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

} // namespace

TextAreaLoader::TextAreaLoader(QPlainTextEdit *area)
    : QObject(area)
    , m_area(area)
{
    m_area->installEventFilter(this);
    m_area->viewport()->installEventFilter(this);
}

TextAreaLoader::~TextAreaLoader()
{
    cancel();
}

bool TextAreaLoader::buildsInBackground(QStringView text)
{
    if (text.size() >= backgroundLength)
        return true;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        if (end - start >= longLine)
            return true;
        start = end + 1;
    }
    return false;
}

void TextAreaLoader::load(const QString &text, bool readOnly)
{
    cancel();
    m_readOnly = readOnly;
    const QSignalBlocker quiet(m_area);
    if (!buildsInBackground(text)) {
        m_area->setReadOnly(readOnly);
        m_area->setPlainText(text);
        return;
    }
    m_area->setReadOnly(true);
    m_area->setPlainText(QString());

    auto pending = std::make_shared<Pending>();
    m_pending = pending;
    QPointer<TextAreaLoader> loader(this);
    QThread *mainThread = thread();
    QThreadPool::globalInstance()->start([pending, loader, mainThread, text] {
        // A document is reentrant: built here, it is handed to the main thread once whole.
        auto *document = new QTextDocument;
        document->setUndoRedoEnabled(false);
        document->setPlainText(text);
        document->setUndoRedoEnabled(true);
        {
            std::lock_guard lock(pending->mutex);
            if (pending->abandoned) {
                delete document;
                return;
            }
            document->moveToThread(mainThread);
            pending->document = document;
            pending->ready = true;
        }
        pending->done.notify_all();
        QMetaObject::invokeMethod(
            qApp,
            [pending, loader] {
                if (loader && loader->m_pending == pending)
                    loader->finish();
            },
            Qt::QueuedConnection);
    });
}

void TextAreaLoader::finish()
{
    if (!m_pending)
        return;
    const std::shared_ptr<Pending> pending = std::exchange(m_pending, nullptr);
    QTextDocument *document = nullptr;
    {
        std::unique_lock lock(pending->mutex);
        pending->done.wait(lock, [&] { return pending->ready; });
        document = std::exchange(pending->document, nullptr);
    }
    install(document);
}

void TextAreaLoader::cancel()
{
    if (!m_pending)
        return;
    const std::shared_ptr<Pending> pending = std::exchange(m_pending, nullptr);
    std::lock_guard lock(pending->mutex);
    pending->abandoned = true;
    // Handed over already: it belongs to this thread now.
    delete std::exchange(pending->document, nullptr);
}

void TextAreaLoader::install(QTextDocument *document)
{
    document->setParent(this);
    document->setDefaultFont(m_area->font());
    document->setDocumentLayout(new QPlainTextDocumentLayout(document));
    // The area frees only the document it made itself; one of ours goes once it is out.
    QTextDocument *previous = m_area->document();
    const bool previousIsOurs = previous->parent() == this;
    {
        const QSignalBlocker quiet(m_area);
        m_area->setDocument(document);
        m_area->setReadOnly(m_readOnly);
    }
    if (previousIsOurs)
        previous->deleteLater();
}

bool TextAreaLoader::eventFilter(QObject *watched, QEvent *event)
{
    // What the user does in the area is meant for the text being loaded: it waits for it.
    if (m_pending && reachesTheText(event))
        finish();
    return QObject::eventFilter(watched, event);
}
