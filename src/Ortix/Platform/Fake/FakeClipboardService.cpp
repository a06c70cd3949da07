#include "Platform/Fake/FakeClipboardService.h"

namespace Platform {
namespace {

const QString plainText = QStringLiteral("text/plain");

} // namespace

FakeClipboardService::FakeClipboardService(QObject *parent)
    : ClipboardService(parent)
    , m_primary(new FakeClipboardService(PrimaryTag{}, nullptr))
{
}

FakeClipboardService::FakeClipboardService(PrimaryTag, QObject *parent)
    : ClipboardService(parent)
{
}

FakeClipboardService::~FakeClipboardService() = default;

std::optional<QString> FakeClipboardService::text() const
{
    for (const ClipboardSnapshot::Format &format : m_contents.formats) {
        if (format.mimeType == plainText || format.mimeType.startsWith(plainText + u';'))
            return QString::fromUtf8(format.data);
    }
    return std::nullopt;
}

void FakeClipboardService::writeTransientText(const QString &text)
{
    const ClipboardSnapshot contents{{
        {plainText, text.toUtf8()},
        {QString::fromLatin1(passwordManagerHintFormat), QByteArray(passwordManagerHintSecret)},
    }};
    m_writes.append(Write{Write::Kind::transientText, contents});
    replace(contents, true);
    m_fetched = m_fetchesAtOnce;
}

void FakeClipboardService::restore(const ClipboardSnapshot &snapshot)
{
    m_writes.append(Write{Write::Kind::restore, snapshot});
    replace(snapshot, true);
}

void FakeClipboardService::oweText(quint32 targetWindow, const QString &text)
{
    m_owed = OwedFetch(targetWindow, resourceIdMask, text);
}

std::optional<QString> FakeClipboardService::fetchTextAs(quint32 requestorWindow)
{
    if (m_owed.isOwedTo(requestorWindow)) {
        const QString owed = m_owed.pay();
        Q_EMIT owedTextFetched();
        return owed;
    }
    return text();
}

void FakeClipboardService::setForeignContents(const ClipboardSnapshot &contents)
{
    replace(contents, false);
}

void FakeClipboardService::setForeignText(const QString &text)
{
    replace(ClipboardSnapshot{{{plainText, text.toUtf8()}}}, false);
}

void FakeClipboardService::replace(const ClipboardSnapshot &contents, bool owned)
{
    m_contents = contents;
    m_owned = owned;
    m_owed = OwedFetch();
    ++m_changeCount;
    Q_EMIT changed();
}

} // namespace Platform
