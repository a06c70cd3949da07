#pragma once

#include "Model/AppLanguage.h"
#include "UI/PaletteID.h"
#include "UI/ThemeChoice.h"

#include <QList>
#include <QSize>
#include <QString>

#include <optional>

// One image of a snapshot run: which window, in which palette, theme and language, under which
// file name (without ".png"); and the two shot lists.
struct SnapshotShot
{
    enum class Kind { main, onboarding, quickAdd, inlineSearch, fillIn };

    // What to show. `settingsTab` and `size` belong to the manager window (no tab: the library
    // page); `step` and `frozenAt` to onboarding.
    struct Window
    {
        Kind kind = Kind::onboarding;
        std::optional<QString> settingsTab;
        QSize size;
        int step = 0;
        std::optional<double> frozenAt;

        bool operator==(const Window &) const = default;
    };

    QString name;
    PaletteID palette = PaletteID::calamaio;
    ThemeChoice theme = ThemeChoice::light;
    AppLanguage language = AppLanguage::it;
    Window window;

    bool operator==(const SnapshotShot &) const = default;
};

namespace SnapshotShots {

// The onboarding demonstration's three frozen instants, one in each scene.
inline constexpr double demoDateAt = 6.5;
inline constexpr double demoFieldAt = 10.6;
inline constexpr double demoFormAt = 18.9;

// Every shot of the documentation list, in run order (the numbers in the names are the
// documentation's; 09 and 18 are the menu dump and the icon strip).
QList<SnapshotShot> defaultShots();
// Two shots (light, then dark) of each window for the web site, English, watercolour.
QList<SnapshotShot> siteShots();

// The shot in `language`: the name loses its own "-<language>" ending, if any, and ends in the
// new one; the rest stays. A shot already in that language is unchanged.
SnapshotShot inLanguage(const SnapshotShot &shot, AppLanguage language);

} // namespace SnapshotShots
