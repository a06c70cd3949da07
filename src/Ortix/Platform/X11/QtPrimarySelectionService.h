#pragma once

#include "Platform/PrimarySelectionService.h"

namespace Platform {

// The PRIMARY selection through Qt's clipboard, which asks the selection's owner on the main
// event loop. Needs a QGuiApplication; gives nothing on platforms without a selection.
class QtPrimarySelectionService final : public PrimarySelectionService {
public:
    std::optional<QString> text() const override;
};

} // namespace Platform
