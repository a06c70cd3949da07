#pragma once

#include <QString>

#include <optional>

namespace Platform {

// The PRIMARY selection: the text selected last in any window of the session, offered without the
// user copying it. Main thread only, like the clipboard.
class PrimarySelectionService {
public:
    virtual ~PrimarySelectionService() = default;

    // The selected text; nothing when no window offers one as text.
    virtual std::optional<QString> text() const = 0;
};

} // namespace Platform
