#pragma once

#include <QObject>

class DesktopColorScheme;
class QGuiApplication;

// The look of every window of the program at once: the theme it forces, or the desktop's
// preference when it forces none. One instance lives under the GUI application object; it sets
// the application's widget palette and announces each change of look, so colours resolved at
// draw time and styles baked from them can follow.
class ApplicationAppearance : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool dark READ isDark NOTIFY darkChanged)

public:
    enum class Forced { none, light, dark };

    // The instance of the running GUI application, made on first use; none without one.
    static ApplicationAppearance *instance();

    Forced forced() const { return m_forced; }
    // Also sets the application's palette for the resulting look, even when it is unchanged,
    // so the first call at launch replaces whatever the platform theme put there.
    void setForced(Forced forced);

    bool isDark() const { return m_dark; }
    // The desktop's own preference, whatever theme the program forces: what the tray icon
    // follows, since it sits on the desktop's panel and not in one of the program's windows.
    bool desktopPrefersDark() const;

    // Where the desktop's preference comes from; the session bus unless replaced (tests hand in
    // a scheme read from a private bus). Takes ownership.
    void followDesktop(DesktopColorScheme *scheme);

Q_SIGNALS:
    // Sent once the new palette has reached every widget, so a view that restyles on it reads
    // the new colours from its own palette.
    void darkChanged(bool dark);
    void desktopPrefersDarkChanged(bool prefersDark);

private:
    explicit ApplicationAppearance(QGuiApplication *application);
    void attach(DesktopColorScheme *scheme);
    bool wantsDark() const;
    void update(bool setPaletteEvenIfUnchanged);

    Forced m_forced = Forced::none;
    DesktopColorScheme *m_desktop = nullptr;
    bool m_dark = false;
};
