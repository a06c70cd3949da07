#include "Platform/X11/QtPrimarySelectionService.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace Platform {

std::optional<QString> QtPrimarySelectionService::text() const
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard || !clipboard->supportsSelection())
        return std::nullopt;
    const QMimeData *data = clipboard->mimeData(QClipboard::Selection);
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

} // namespace Platform
