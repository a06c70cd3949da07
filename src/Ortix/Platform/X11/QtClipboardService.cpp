#include "Platform/X11/QtClipboardService.h"

#include "Platform/X11/QtOwedFetchFilter.h"
#include "Platform/X11/QtSelectionClearFilter.h"
#include "Platform/X11/QtXcbConnection.h"
#include "Platform/X11/X11ClipboardFormats.h"
#include "Platform/X11/X11SelectionReader.h"

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <utility>

namespace Platform {
namespace {

// Waits until the display server has handled every request Qt made so far: an answer Qt just
// wrote for a selection request may still sit in its buffer.
void syncQtConnection()
{
    if (xcb_connection_t *connection = QtXcbConnection::get())
        Xcb::Reply<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

} // namespace

// Qt answers the old text targets STRING and TEXT of a selection it holds with the Latin-1 of the
// text, so it cannot give back what another program had put there. The watch sees each request
// for the selection before Qt answers it, and tells the restored data which target is asked for.
class QtClipboardService::RequestWatch final : public QAbstractNativeEventFilter {
public:
    explicit RequestWatch(QClipboard::Mode mode)
        : m_selection(mode == QClipboard::Selection ? xcb_atom_t(XCB_ATOM_PRIMARY) : QtXcbConnection::atom("CLIPBOARD"))
        , m_text(QtXcbConnection::atom("TEXT"))
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~RequestWatch() override
    {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        // Qt answers a request right after the filters saw it; every other event ends what was
        // noted, so it never applies to a read of our own.
        m_target.clear();
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_SELECTION_REQUEST)
            return false;
        const auto *request = reinterpret_cast<const xcb_selection_request_event_t *>(event);
        if (request->selection != m_selection)
            return false;
        if (request->target == XCB_ATOM_STRING)
            m_target = "STRING";
        else if (request->target == m_text && m_text != XCB_ATOM_NONE)
            m_target = "TEXT";
        return false;
    }

    // The old text target of the request Qt is answering now, once; empty for any other.
    QByteArray takeTarget() { return std::exchange(m_target, {}); }

private:
    const xcb_atom_t m_selection;
    const xcb_atom_t m_text;
    QByteArray m_target;
};

// A snapshot put back, which hands out the bytes the old text targets had.
class QtClipboardService::RestoredData final : public QMimeData {
public:
    RestoredData(std::shared_ptr<RequestWatch> watch, QList<ClipboardSnapshot::Format> legacyText)
        : m_watch(std::move(watch))
        , m_legacyText(std::move(legacyText))
    {
    }

    const QList<ClipboardSnapshot::Format> &legacyText() const { return m_legacyText; }

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override
    {
        if (mimeType == QLatin1String("text/plain")) {
            const QByteArray target = m_watch->takeTarget();
            for (const ClipboardSnapshot::Format &legacy : m_legacyText) {
                if (!target.isEmpty() && legacy.mimeType == QLatin1String(target)) {
                    // The Latin-1 of this text is the bytes as they were.
                    const QString text = QString::fromLatin1(legacy.data);
                    return type.id() == QMetaType::QString ? QVariant(text) : QVariant(text.toUtf8());
                }
            }
        }
        return QMimeData::retrieveData(mimeType, type);
    }

private:
    // Shared: Qt may keep the data, and answer for it, longer than the service lives.
    const std::shared_ptr<RequestWatch> m_watch;
    const QList<ClipboardSnapshot::Format> m_legacyText;
};

// Text put there to be pasted, which notes when its text is handed out. Another program's paste
// reaches it through Qt serving the selection; this service's own reads say so first, so that
// they do not count.
class QtClipboardService::TransientText final : public QMimeData {
public:
    bool fetched() const { return m_fetched; }

    // While it lives, reads of the clipboard are this service's own.
    class OwnRead {
    public:
        explicit OwnRead(TransientText *data) : m_data(data) { if (m_data) m_data->m_ownRead = true; }
        ~OwnRead() { if (m_data) m_data->m_ownRead = false; }
        OwnRead(const OwnRead &) = delete;
        OwnRead &operator=(const OwnRead &) = delete;

    private:
        QPointer<TransientText> m_data;
    };

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override
    {
        // Only the text counts: a clipboard manager asks for the password-manager hint first.
        if (!m_ownRead && mimeType.startsWith(QLatin1String("text/")))
            m_fetched = true;
        return QMimeData::retrieveData(mimeType, type);
    }

private:
    mutable bool m_fetched = false;
    bool m_ownRead = false;
};

QtClipboardService::QtClipboardService(QObject *parent)
    : QtClipboardService(QClipboard::Clipboard, parent)
{
    if (m_clipboard->supportsSelection())
        m_primary.reset(new QtClipboardService(QClipboard::Selection, nullptr));
}

QtClipboardService::QtClipboardService(QClipboard::Mode mode, QObject *parent)
    : ClipboardService(parent)
    , m_clipboard(QGuiApplication::clipboard())
    , m_mode(mode)
{
    // Installed before the filters made later, which see each event first.
    m_clearFilter = std::make_unique<QtSelectionClearFilter>(
        mode == QClipboard::Selection ? xcb_atom_t(XCB_ATOM_PRIMARY) : QtXcbConnection::atom("CLIPBOARD"),
        [this] { return ownsClipboard(); });
    connect(m_clipboard, &QClipboard::changed, this, [this](QClipboard::Mode changedMode) {
        if (changedMode != m_mode)
            return;
        // New contents, ours or another program's, end a paste owed: what is there now is
        // what the user has to paste.
        if (m_owed)
            m_owed->forgive();
        ++m_changeCount;
        Q_EMIT changed();
    });
}

QtClipboardService::~QtClipboardService() = default;

std::optional<QString> QtClipboardService::text() const
{
    const TransientText::OwnRead own(m_transient);
    // Qt asks the server who owns the selection on every read. While ours, the transient text
    // still alive is what is there: Qt deletes the data it held once another is set.
    if (m_transient && ownsClipboard())
        return m_transient->text();
    const QMimeData *data = m_clipboard->mimeData(m_mode);
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

ClipboardSnapshot QtClipboardService::snapshot() const
{
    // Our own contents Qt hands out without asking the server.
    if (!ownsClipboard()) {
        if (std::optional<ClipboardSnapshot> read = snapshotFromOwner())
            return *read;
    }
    ClipboardSnapshot snapshot = snapshotThroughQt();
    if (const auto *restored = dynamic_cast<const RestoredData *>(m_clipboard->mimeData(m_mode)))
        snapshot.legacyText = restored->legacyText();
    return snapshot;
}

ClipboardSnapshot QtClipboardService::snapshotThroughQt() const
{
    const TransientText::OwnRead own(m_transient);
    ClipboardSnapshot snapshot;
    const QMimeData *data = m_clipboard->mimeData(m_mode);
    if (!data)
        return snapshot;
    for (const QString &format : data->formats()) {
        if (X11ClipboardFormats::isToolkitFormat(format) || X11ClipboardFormats::isProtocolTarget(format))
            continue;
        // Formats whose data cannot be read are left out.
        const QByteArray bytes = data->data(format);
        if (!bytes.isNull())
            snapshot.formats.append({format, bytes});
    }
    return snapshot;
}

std::optional<ClipboardSnapshot> QtClipboardService::snapshotFromOwner() const
{
    if (!m_reader)
        m_reader = std::make_unique<X11SelectionReader>();
    // Qt reads a foreign clipboard one format at a time, asking the server who owns it before each
    // and waiting for the owner's answer: the same formats read all at once cost two waits.
    QStringList formats;
    QList<QByteArray> targets;
    QList<QByteArray> legacy;
    const std::optional<QList<X11SelectionReader::Target>> offered =
        m_reader->read(m_mode == QClipboard::Selection ? "PRIMARY" : "CLIPBOARD", [&](const QList<QByteArray> &names) {
            formats = X11ClipboardFormats::snapshotFormats(names);
            for (const QString &format : std::as_const(formats))
                targets.append(X11ClipboardFormats::targetFor(format, names));
            legacy = X11ClipboardFormats::legacyTextTargets(names);
            QList<QByteArray> wanted = targets;
            for (const QByteArray &name : std::as_const(legacy)) {
                if (!wanted.contains(name))
                    wanted.append(name);
            }
            return wanted;
        });
    if (!offered)
        return std::nullopt;
    ClipboardSnapshot snapshot;
    for (const X11SelectionReader::Target &read : *offered) {
        if (legacy.contains(read.name) && !read.data.isNull())
            snapshot.legacyText.append({QString::fromLatin1(read.name), read.data});
    }
    for (qsizetype i = 0; i < formats.size(); ++i) {
        const QString &format = formats.at(i);
        const QByteArray &target = targets.at(i);
        if (target.isEmpty())
            continue;
        QByteArray data;
        for (const X11SelectionReader::Target &read : *offered) {
            if (read.name == target) {
                data = read.data;
                break;
            }
        }
        std::optional<QByteArray> bytes = X11ClipboardFormats::snapshotBytes(format, target, data);
        // The few conversions only Qt makes go through Qt.
        if (!bytes) {
            const QMimeData *qtData = m_clipboard->mimeData(m_mode);
            bytes = qtData ? qtData->data(format) : QByteArray();
        }
        // Formats whose data cannot be read are left out.
        if (!bytes->isNull())
            snapshot.formats.append({format, *bytes});
    }
    return snapshot;
}

void QtClipboardService::writeTransientText(const QString &text)
{
    auto *data = new TransientText;
    data->setText(text);
    data->setData(QString::fromLatin1(passwordManagerHintFormat), QByteArray(passwordManagerHintSecret));
    m_transient = data;
    m_answerSent = false;
    m_clipboard->setMimeData(data, m_mode);
}

void QtClipboardService::restore(const ClipboardSnapshot &snapshot)
{
    if (snapshot.isEmpty()) {
        m_clipboard->clear(m_mode);
        return;
    }
    QMimeData *data = nullptr;
    if (snapshot.legacyText.isEmpty()) {
        data = new QMimeData;
    } else {
        if (!m_requests)
            m_requests = std::make_shared<RequestWatch>(m_mode);
        data = new RestoredData(m_requests, snapshot.legacyText);
    }
    for (const ClipboardSnapshot::Format &format : snapshot.formats)
        data->setData(format.mimeType, format.data);
    m_clipboard->setMimeData(data, m_mode);
}

void QtClipboardService::oweText(quint32 targetWindow, const QString &text)
{
    if (!m_owed) {
        const xcb_atom_t selection =
            m_mode == QClipboard::Selection ? xcb_atom_t(XCB_ATOM_PRIMARY) : QtXcbConnection::atom("CLIPBOARD");
        m_owed = std::make_unique<QtOwedFetchFilter>(selection, [this] { Q_EMIT owedTextFetched(); });
    }
    m_owed->owe(targetWindow, text);
}

bool QtClipboardService::ownsClipboard() const
{
    return m_mode == QClipboard::Selection ? m_clipboard->ownsSelection() : m_clipboard->ownsClipboard();
}

bool QtClipboardService::transientTextFetched() const
{
    if (!m_transient || !m_transient->fetched())
        return false;
    // The target learns that its text is there from the answer Qt sends: that reaches the server
    // before whatever the caller does next on a connection of its own (the keys typed meanwhile,
    // which would otherwise overtake it and go in ahead of the text).
    if (!std::exchange(m_answerSent, true))
        syncQtConnection();
    return true;
}

} // namespace Platform
