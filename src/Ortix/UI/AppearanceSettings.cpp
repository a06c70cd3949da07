#include "UI/AppearanceSettings.h"

#include "UI/ApplicationAppearance.h"

const QString AppearanceSettings::themeKey = QStringLiteral("Ortix.device.theme");
const QString AppearanceSettings::paletteKey = QStringLiteral("Ortix.device.palette");
const QString AppearanceSettings::keepRunningWhenClosedKey =
    QStringLiteral("Ortix.device.keepRunningWhenClosed");
const QString AppearanceSettings::showTrayIconKey =
    QStringLiteral("Ortix.device.showMenuBarIcon");

namespace {

// The brick palette was once stored under this name; the stored value is renamed on first read.
const QString brickFormerName = QStringLiteral("masculine");

} // namespace

AppearanceSettings::AppearanceSettings(const UserDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
{
    m_theme = ThemeChoices::fromRawValue(m_defaults.stringValue(themeKey).value_or(QString()))
                  .value_or(ThemeChoice::system);

    if (m_defaults.stringValue(paletteKey) == brickFormerName)
        m_defaults.set(paletteKey, PaletteIDs::rawValue(PaletteID::brick));
    m_palette = PaletteIDs::fromRawValue(m_defaults.stringValue(paletteKey).value_or(QString()))
                    .value_or(PaletteID::calamaio);

    m_keepRunningWhenClosed = m_defaults.boolValue(keepRunningWhenClosedKey).value_or(true);
    m_showTrayIcon = m_defaults.boolValue(showTrayIconKey).value_or(true);
}

void AppearanceSettings::setTheme(ThemeChoice theme)
{
    const bool changed = theme != m_theme;
    m_theme = theme;
    m_defaults.set(themeKey, ThemeChoices::rawValue(theme));
    apply();
    if (changed)
        Q_EMIT themeChanged(theme);
}

void AppearanceSettings::setPalette(PaletteID palette)
{
    const bool changed = palette != m_palette;
    m_palette = palette;
    m_defaults.set(paletteKey, PaletteIDs::rawValue(palette));
    if (changed)
        Q_EMIT paletteChanged(palette);
}

void AppearanceSettings::setKeepRunningWhenClosed(bool keepRunning)
{
    const bool changed = keepRunning != m_keepRunningWhenClosed;
    m_keepRunningWhenClosed = keepRunning;
    m_defaults.set(keepRunningWhenClosedKey, keepRunning);
    if (changed)
        Q_EMIT keepRunningWhenClosedChanged(keepRunning);
}

void AppearanceSettings::setShowTrayIcon(bool show)
{
    const bool changed = show != m_showTrayIcon;
    m_showTrayIcon = show;
    m_defaults.set(showTrayIconKey, show);
    if (changed)
        Q_EMIT showTrayIconChanged(show);
}

void AppearanceSettings::apply()
{
    ApplicationAppearance *application = ApplicationAppearance::instance();
    if (!application)
        return;
    switch (m_theme) {
    case ThemeChoice::system:
        application->setForced(ApplicationAppearance::Forced::none);
        break;
    case ThemeChoice::light:
        application->setForced(ApplicationAppearance::Forced::light);
        break;
    case ThemeChoice::dark:
        application->setForced(ApplicationAppearance::Forced::dark);
        break;
    }
}
