#include "Platform/ClipboardSnapshot.h"

namespace Platform {

bool ClipboardSnapshot::isSecret() const
{
    for (const Format &format : formats) {
        if (format.mimeType == QLatin1String(passwordManagerHintFormat))
            return format.data.trimmed() == passwordManagerHintSecret;
    }
    return false;
}

} // namespace Platform
