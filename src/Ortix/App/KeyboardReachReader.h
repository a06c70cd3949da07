#pragma once

#include "Keys/KeyboardPrefixTable.h"
#include "Keys/KeyboardReach.h"
#include "Platform/KeyboardLayoutService.h"

#include <QString>

#include <optional>

class Store;

// What the current keyboard layout can type, read through the platform's layout service, and the
// trigger prefix that suits it. Main thread only, like the layout service.
namespace KeyboardReachReader {

// The layout of the active group with the texts its character keys type alone, with Shift, and
// with the third level (AltGr, with or without Shift). Return, Tab and Space never count, dead keys
// type nothing. Nothing when the layout cannot be read.
std::optional<KeyboardReach> current(const Platform::KeyboardLayoutService &layout);

// The prefix DefaultPrefix chooses for the current layout from the shipped table at `tablePath`,
// or nothing when the layout or the table is unavailable. Writes one log line either way.
std::optional<QString> defaultPrefix(const Platform::KeyboardLayoutService &layout,
                                     const QString &tablePath = QString::fromLatin1(KeyboardPrefixTable::resourcePath));

// Gives a fresh library (no groups, the built-in prefix) the prefix that suits the keyboard. Any
// other library keeps its prefix: the user may have chosen it, and existing triggers depend on it.
void applyKeyboardDefaultPrefix(Store &store, const Platform::KeyboardLayoutService &layout);

} // namespace KeyboardReachReader
