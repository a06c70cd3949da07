#pragma once

#include "UI/PaletteID.h"
#include "UI/ThemeChoice.h"
#include "Store/UserDefaults.h"

#include <QObject>

// The look-and-behaviour settings of this device (not of the library): theme, palette, whether
// the program stays in the tray when its main window closes, and whether the tray icon shows.
// Every set is written to the device's defaults at once, also when the value is unchanged; the
// change signals fire only for real changes. One instance is shared by every window.
class AppearanceSettings final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ThemeChoice theme READ theme WRITE setTheme NOTIFY themeChanged)
    Q_PROPERTY(PaletteID palette READ palette WRITE setPalette NOTIFY paletteChanged)
    Q_PROPERTY(bool keepRunningWhenClosed READ keepRunningWhenClosed WRITE
                   setKeepRunningWhenClosed NOTIFY keepRunningWhenClosedChanged)
    Q_PROPERTY(bool showTrayIcon READ showTrayIcon WRITE setShowTrayIcon NOTIFY
                   showTrayIconChanged)

public:
    static const QString themeKey;
    static const QString paletteKey;
    static const QString keepRunningWhenClosedKey;
    static const QString showTrayIconKey;

    // Reads the four values; writes nothing back but the rename of the palette's old name, and
    // leaves the application's look alone until apply().
    explicit AppearanceSettings(const UserDefaults &defaults, QObject *parent = nullptr);

    ThemeChoice theme() const { return m_theme; }
    void setTheme(ThemeChoice theme);

    PaletteID palette() const { return m_palette; }
    void setPalette(PaletteID palette);

    bool keepRunningWhenClosed() const { return m_keepRunningWhenClosed; }
    void setKeepRunningWhenClosed(bool keepRunning);

    bool showTrayIcon() const { return m_showTrayIcon; }
    void setShowTrayIcon(bool show);

    // Sets the look of every window from `theme`: system follows the desktop, light and dark
    // force one. Does nothing before the GUI application object exists.
    void apply();

Q_SIGNALS:
    void themeChanged(ThemeChoice theme);
    void paletteChanged(PaletteID palette);
    void keepRunningWhenClosedChanged(bool keepRunning);
    void showTrayIconChanged(bool show);

private:
    UserDefaults m_defaults;
    ThemeChoice m_theme = ThemeChoice::system;
    PaletteID m_palette = PaletteID::calamaio;
    bool m_keepRunningWhenClosed = true;
    bool m_showTrayIcon = true;
};
