#include "Snapshot/SnapshotShot.h"

namespace SnapshotShots {

namespace {

SnapshotShot::Window main(std::optional<QString> tab, int width, int height)
{
    SnapshotShot::Window window;
    window.kind = SnapshotShot::Kind::main;
    window.settingsTab = std::move(tab);
    window.size = QSize(width, height);
    return window;
}

SnapshotShot::Window library()
{
    return main(std::nullopt, 1100, 700);
}

SnapshotShot::Window settings(const char *tab, int height)
{
    return main(QString::fromLatin1(tab), 1100, height);
}

SnapshotShot::Window onboarding(int step, std::optional<double> frozenAt = std::nullopt)
{
    SnapshotShot::Window window;
    window.kind = SnapshotShot::Kind::onboarding;
    window.step = step;
    window.frozenAt = frozenAt;
    return window;
}

SnapshotShot::Window ofKind(SnapshotShot::Kind kind)
{
    SnapshotShot::Window window;
    window.kind = kind;
    return window;
}

SnapshotShot shot(const char *name, PaletteID palette, ThemeChoice theme, AppLanguage language,
                  const SnapshotShot::Window &window)
{
    return SnapshotShot{QString::fromLatin1(name), palette, theme, language, window};
}

} // namespace

QList<SnapshotShot> defaultShots()
{
    constexpr PaletteID calamaio = PaletteID::calamaio;
    constexpr PaletteID blackAndWhite = PaletteID::blackAndWhite;
    constexpr PaletteID watercolour = PaletteID::watercolour;
    constexpr PaletteID petalo = PaletteID::petalo;
    constexpr PaletteID brick = PaletteID::brick;
    const ThemeChoice light = ThemeChoice::light;
    const ThemeChoice dark = ThemeChoice::dark;
    return {
        shot("01-library-calamaio-light-it", calamaio, light, AppLanguage::it, library()),
        shot("02-library-calamaio-dark-it", calamaio, dark, AppLanguage::it, library()),
        shot("03-library-brick-light-en", brick, light, AppLanguage::en, library()),
        shot("11-library-brick-dark-it", brick, dark, AppLanguage::it, library()),
        shot("04-library-petalo-dark-it", petalo, dark, AppLanguage::it, library()),
        shot("05-settings-general-calamaio-light-it", calamaio, light, AppLanguage::it, settings("general", 1500)),
        shot("10-settings-shortcuts-brick-light-it", brick, light, AppLanguage::it, settings("shortcuts", 1100)),
        shot("06-settings-sync-watercolour-dark-en", watercolour, dark, AppLanguage::en, settings("sync", 1100)),
        shot("16-settings-appearance-watercolour-dark-it", watercolour, dark, AppLanguage::it,
             settings("appearance", 1100)),
        shot("17-settings-about-calamaio-light-it", calamaio, light, AppLanguage::it, settings("about", 900)),
        shot("07-quickadd-blackandwhite-light-it", blackAndWhite, light, AppLanguage::it,
             ofKind(SnapshotShot::Kind::quickAdd)),
        shot("08-onboarding-calamaio-light-it", calamaio, light, AppLanguage::it, onboarding(0)),
        shot("12-onboarding-welcome-watercolour-dark-it", watercolour, dark, AppLanguage::it, onboarding(0)),
        shot("13-onboarding-demo-date-watercolour-dark-it", watercolour, dark, AppLanguage::it,
             onboarding(3, demoDateAt)),
        shot("14-onboarding-demo-field-watercolour-dark-it", watercolour, dark, AppLanguage::it,
             onboarding(3, demoFieldAt)),
        shot("15-onboarding-demo-form-calamaio-light-en", calamaio, light, AppLanguage::en, onboarding(3, demoFormAt)),
        shot("19-search-palette-calamaio-light-it", calamaio, light, AppLanguage::it,
             ofKind(SnapshotShot::Kind::inlineSearch)),
        shot("20-fill-in-fields-petalo-dark-it", petalo, dark, AppLanguage::it, ofKind(SnapshotShot::Kind::fillIn)),
    };
}

QList<SnapshotShot> siteShots()
{
    const struct {
        const char *name;
        SnapshotShot::Window window;
    } windows[] = {
        {"library", library()},
        {"settings-general", settings("general", 760)},
        {"settings-shortcuts", settings("shortcuts", 760)},
        {"settings-sync", settings("sync", 760)},
        {"settings-appearance", settings("appearance", 760)},
        {"settings-about", settings("about", 760)},
        {"quick-add", ofKind(SnapshotShot::Kind::quickAdd)},
        {"search-palette", ofKind(SnapshotShot::Kind::inlineSearch)},
        {"fill-in-fields", ofKind(SnapshotShot::Kind::fillIn)},
        {"onboarding-welcome", onboarding(0)},
        {"onboarding-demo-date", onboarding(3, demoDateAt)},
        {"onboarding-demo-field", onboarding(3, demoFieldAt)},
        {"onboarding-demo-form", onboarding(3, demoFormAt)},
    };
    QList<SnapshotShot> shots;
    int k = 0;
    for (const auto &w : windows) {
        ++k;
        for (const ThemeChoice theme : {ThemeChoice::light, ThemeChoice::dark}) {
            const QString name = QStringLiteral("ortix-expander-%1-%2-%3")
                                     .arg(k, 2, 10, QLatin1Char('0'))
                                     .arg(QString::fromLatin1(w.name), ThemeChoices::rawValue(theme));
            shots.append(SnapshotShot{name, PaletteID::watercolour, theme, AppLanguage::en, w.window});
        }
    }
    return shots;
}

SnapshotShot inLanguage(const SnapshotShot &shot, AppLanguage language)
{
    SnapshotShot result = shot;
    const QString own = u'-' + shot.language.rawValue();
    if (result.name.endsWith(own))
        result.name.chop(own.size());
    result.name += u'-' + language.rawValue();
    result.language = language;
    return result;
}

} // namespace SnapshotShots
