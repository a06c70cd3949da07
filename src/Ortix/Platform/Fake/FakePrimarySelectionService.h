#pragma once

#include "Platform/PrimarySelectionService.h"

namespace Platform {

// For tests: the selection is whatever the test sets.
class FakePrimarySelectionService final : public PrimarySelectionService {
public:
    std::optional<QString> text() const override { return m_text; }
    void setText(const std::optional<QString> &text) { m_text = text; }

private:
    std::optional<QString> m_text;
};

} // namespace Platform
