#include "UI/ApplicationAppearance.h"

#include "UI/Appearance.h"
#include "UI/DesktopColorScheme.h"

#include <QApplication>
#include <QDBusConnection>
#include <QPointer>
#include <QWidget>

namespace {

// Qt hands a new application palette to the widgets in posted events, and a widget with a style
// sheet keeps the palette its sheet was first applied over. Both are brought up to date here, so
// whoever hears of the change next reads the new colours from every widget, not the old ones.
void deliverPalette(const QPalette &palette)
{
    QGuiApplication::setPalette(palette);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::ApplicationPaletteChange);
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // Applying a sheet again can make a view rebuild what it holds: widgets are watched, not trusted.
    QList<QPointer<QWidget>> sheeted;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (!widget->styleSheet().isEmpty())
            sheeted.append(widget);
    }
    for (const QPointer<QWidget> &widget : sheeted) {
        if (widget)
            widget->setStyleSheet(widget->styleSheet());
    }
}

} // namespace

ApplicationAppearance *ApplicationAppearance::instance()
{
    auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!application)
        return nullptr;
    auto *existing =
        application->findChild<ApplicationAppearance *>(QString(), Qt::FindDirectChildrenOnly);
    return existing ? existing : new ApplicationAppearance(application);
}

ApplicationAppearance::ApplicationAppearance(QGuiApplication *application)
    : QObject(application)
{
    // Colours may ask for the look in the middle of a paint; the palette is only set by
    // setForced() and by later changes, never while the instance is being made.
    attach(new DesktopColorScheme(QDBusConnection::sessionBus()));
    m_dark = wantsDark();
}

void ApplicationAppearance::setForced(Forced forced)
{
    m_forced = forced;
    update(true);
}

void ApplicationAppearance::followDesktop(DesktopColorScheme *scheme)
{
    const bool desktopWasDark = desktopPrefersDark();
    attach(scheme);
    update(false);
    if (desktopPrefersDark() != desktopWasDark)
        Q_EMIT desktopPrefersDarkChanged(desktopPrefersDark());
}

bool ApplicationAppearance::desktopPrefersDark() const
{
    return m_desktop && m_desktop->prefersDark();
}

void ApplicationAppearance::attach(DesktopColorScheme *scheme)
{
    delete m_desktop;
    m_desktop = scheme;
    m_desktop->setParent(this);
    connect(m_desktop, &DesktopColorScheme::prefersDarkChanged, this, [this](bool prefersDark) {
        update(false);
        Q_EMIT desktopPrefersDarkChanged(prefersDark);
    });
}

bool ApplicationAppearance::wantsDark() const
{
    switch (m_forced) {
    case Forced::none:
        return desktopPrefersDark();
    case Forced::light:
        return false;
    case Forced::dark:
        return true;
    }
    return false;
}

void ApplicationAppearance::update(bool setPaletteEvenIfUnchanged)
{
    const bool dark = wantsDark();
    const bool changed = dark != m_dark;
    m_dark = dark;
    if (changed || setPaletteEvenIfUnchanged)
        deliverPalette(Appearance::standardPalette(dark ? AppearanceName::dark : AppearanceName::light));
    if (changed)
        Q_EMIT darkChanged(dark);
}
