#include "Platform/X11/QtClipboardService.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace Platform {
namespace {

// Formats Qt makes up for a foreign selection rather than reads from it: an image in Qt's own
// form is offered again by the owner's "image/..." types.
bool isToolkitFormat(const QString &format)
{
    return format.startsWith(QLatin1String("application/x-qt-"));
}

// Targets of the selection protocol itself, which Qt lists among a foreign owner's formats under
// their atom names. They are no contents: the owner of the restored clipboard answers them on its
// own, so copied they would be offered twice; and asking for the side-effect ones (DELETE,
// INSERT_SELECTION, INSERT_PROPERTY) would make the owner act on its selection.
bool isProtocolTarget(const QString &format)
{
    static const QStringList targets{
        QStringLiteral("TARGETS"),          QStringLiteral("MULTIPLE"),       QStringLiteral("TIMESTAMP"),
        QStringLiteral("SAVE_TARGETS"),     QStringLiteral("DELETE"),         QStringLiteral("INSERT_SELECTION"),
        QStringLiteral("INSERT_PROPERTY"),
    };
    return targets.contains(format);
}

} // namespace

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
    const TransientText::OwnRead own(m_transient);
    ClipboardSnapshot snapshot;
    const QMimeData *data = m_clipboard->mimeData(QClipboard::Clipboard);
    if (!data)
        return snapshot;
    for (const QString &format : data->formats()) {
        if (isToolkitFormat(format) || isProtocolTarget(format))
            continue;
        // Formats whose data cannot be read are left out.
        const QByteArray bytes = data->data(format);
        if (!bytes.isNull())
            snapshot.formats.append({format, bytes});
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
