#include "Platform/X11/QtClipboardService.h"

#include "Platform/X11/X11ClipboardFormats.h"
#include "Platform/X11/X11SelectionReader.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace Platform {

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
    : ClipboardService(parent)
    , m_clipboard(QGuiApplication::clipboard())
{
    connect(m_clipboard, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        if (mode != QClipboard::Clipboard)
            return;
        ++m_changeCount;
        Q_EMIT changed();
    });
}

QtClipboardService::~QtClipboardService() = default;

std::optional<QString> QtClipboardService::text() const
{
    const TransientText::OwnRead own(m_transient);
    const QMimeData *data = m_clipboard->mimeData(QClipboard::Clipboard);
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

ClipboardSnapshot QtClipboardService::snapshot() const
{
    // Our own contents Qt hands out without asking the server.
    if (!m_clipboard->ownsClipboard()) {
        if (std::optional<ClipboardSnapshot> read = snapshotFromOwner())
            return *read;
    }
    return snapshotThroughQt();
}

ClipboardSnapshot QtClipboardService::snapshotThroughQt() const
{
    const TransientText::OwnRead own(m_transient);
    ClipboardSnapshot snapshot;
    const QMimeData *data = m_clipboard->mimeData(QClipboard::Clipboard);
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
    const std::optional<QList<X11SelectionReader::Target>> offered =
        m_reader->read("CLIPBOARD", [&](const QList<QByteArray> &names) {
            formats = X11ClipboardFormats::snapshotFormats(names);
            for (const QString &format : std::as_const(formats))
                targets.append(X11ClipboardFormats::targetFor(format, names));
            return targets;
        });
    if (!offered)
        return std::nullopt;
    ClipboardSnapshot snapshot;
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
            const QMimeData *qtData = m_clipboard->mimeData(QClipboard::Clipboard);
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
    m_clipboard->setMimeData(data, QClipboard::Clipboard);
}

void QtClipboardService::restore(const ClipboardSnapshot &snapshot)
{
    if (snapshot.isEmpty()) {
        m_clipboard->clear(QClipboard::Clipboard);
        return;
    }
    auto *data = new QMimeData;
    for (const ClipboardSnapshot::Format &format : snapshot.formats)
        data->setData(format.mimeType, format.data);
    m_clipboard->setMimeData(data, QClipboard::Clipboard);
}

bool QtClipboardService::ownsClipboard() const
{
    return m_clipboard->ownsClipboard();
}

bool QtClipboardService::transientTextFetched() const
{
    return m_transient && m_transient->fetched();
}

} // namespace Platform
