#include "UI/PaletteEnvironment.h"

#include "UI/ApplicationAppearance.h"
#include "UI/Typography.h"

#include <QWidget>

namespace {

const QString environmentName = QStringLiteral("ortixPaletteEnvironment");

PaletteEnvironment *environmentOf(const QWidget *widget)
{
    return widget->findChild<PaletteEnvironment *>(environmentName, Qt::FindDirectChildrenOnly);
}

} // namespace

PaletteEnvironment *PaletteEnvironment::of(QWidget *root)
{
    PaletteEnvironment *existing = environmentOf(root);
    return existing ? existing : new PaletteEnvironment(root);
}

const PaletteEnvironment *PaletteEnvironment::around(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (const PaletteEnvironment *environment = environmentOf(w))
            return environment;
    }
    return nullptr;
}

Palette PaletteEnvironment::paletteFor(const QWidget *widget)
{
    const PaletteEnvironment *environment = around(widget);
    return environment ? environment->palette() : Palette::named(PaletteID::calamaio);
}

QColor PaletteEnvironment::accent(const QWidget *widget)
{
    if (const PaletteEnvironment *environment = around(widget))
        return environment->palette().ink.resolved();
    return widget ? widget->palette().color(QPalette::Highlight) : QColor();
}

QPalette PaletteEnvironment::withAccent(QPalette roles, const QWidget *widget)
{
    const PaletteEnvironment *environment = around(widget);
    if (!environment)
        return roles;
    const QColor ink = environment->palette().ink.resolved();
    const QColor onInk = environment->palette().onInk.resolved();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        roles.setColor(group, QPalette::Highlight, ink);
        roles.setColor(group, QPalette::HighlightedText, onInk);
    }
    return roles;
}

PaletteEnvironment::PaletteEnvironment(QWidget *root)
    : QObject(root)
    , m_root(root)
{
    setObjectName(environmentName);
    if (ApplicationAppearance *application = ApplicationAppearance::instance())
        connect(application, &ApplicationAppearance::darkChanged, this,
                &PaletteEnvironment::applyToRoot);
}

void PaletteEnvironment::setPalette(const Palette &palette)
{
    m_palette = palette;
    applyToRoot();
}

void PaletteEnvironment::applyToRoot()
{
    // Only the tint roles change: roles the window set on its root stay, and every other role
    // keeps following the application's light or dark widget palette.
    QPalette tint = m_root->palette();
    const QColor ink = m_palette.ink.resolved();
    const QColor onInk = m_palette.onInk.resolved();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        tint.setColor(group, QPalette::Highlight, ink);
        tint.setColor(group, QPalette::HighlightedText, onInk);
        tint.setColor(group, QPalette::Link, ink);
        tint.setColor(group, QPalette::LinkVisited, ink);
    }
    QColor disabledInk = ink;
    disabledInk.setAlphaF(0.4);
    tint.setColor(QPalette::Disabled, QPalette::Highlight, disabledInk);
    tint.setColor(QPalette::Disabled, QPalette::HighlightedText, onInk);
    tint.setColor(QPalette::Disabled, QPalette::Link, disabledInk);
    tint.setColor(QPalette::Disabled, QPalette::LinkVisited, disabledInk);
    m_root->setPalette(tint);

    // Only the family, so sizes and weights of the root and the texts inside stay theirs.
    QFont design = m_root->font();
    design.setFamilies(Typography::families(m_palette.rounded));
    m_root->setFont(design);

    // Custom-painted pieces read the palette at each drawing; a palette that changes nothing in
    // the widget palette must still redraw them.
    m_root->update();
    for (QWidget *child : m_root->findChildren<QWidget *>())
        child->update();
}
