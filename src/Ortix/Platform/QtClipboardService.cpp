#include "QtClipboardService.h"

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

} // namespace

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
    const QMimeData *data = m_clipboard->mimeData(QClipboard::Clipboard);
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

ClipboardSnapshot QtClipboardService::snapshot() const
{
    ClipboardSnapshot snapshot;
    const QMimeData *data = m_clipboard->mimeData(QClipboard::Clipboard);
    if (!data)
        return snapshot;
    for (const QString &format : data->formats()) {
        if (isToolkitFormat(format))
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
    auto *data = new QMimeData;
    data->setText(text);
    data->setData(QString::fromLatin1(passwordManagerHintFormat), QByteArray(passwordManagerHintSecret));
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

} // namespace Platform
