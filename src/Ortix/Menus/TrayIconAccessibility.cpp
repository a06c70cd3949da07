#include "Menus/TrayIconAccessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QVariant>
#include <QWidget>

namespace TrayIconAccessibility {

namespace {

// The class (and object name) of the window Qt embeds in a tray on X11.
constexpr char hostClassName[] = "QSystemTrayIconSys";
// Where the value is kept on the host: plain widgets have no accessible value of their own.
constexpr char valueProperty[] = "ortixAccessibleValue";

// What describeHosts() gave last, for hosts made after it.
QString &currentName()
{
    static QString name;
    return name;
}

QString &currentValue()
{
    static QString value;
    return value;
}

class HostInterface final : public QAccessibleWidget
{
public:
    explicit HostInterface(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::Button)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        const QVariant value = widget()->property(valueProperty);
        if (kind == QAccessible::Value)
            return value.isValid() ? value.toString() : currentValue();
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return currentName();
        if (kind == QAccessible::Description && !value.isValid())
            return currentValue();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface *makeInterface(const QString &className, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    if (className == QLatin1String(hostClassName) || widget->objectName() == QLatin1String(hostClassName)
        || widget->property(valueProperty).isValid())
        return new HostInterface(widget);
    return nullptr;
}

void installFactoryOnce()
{
    static const bool installed = [] {
        QAccessible::installFactory(makeInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

QList<QWidget *> hosts()
{
    QList<QWidget *> found;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->inherits(hostClassName) || widget->objectName() == QLatin1String(hostClassName))
            found.append(widget);
    }
    return found;
}

void describeHosts(const QString &name, const QString &value)
{
    installFactoryOnce();
    currentName() = name;
    currentValue() = value;
    for (QWidget *host : hosts())
        describe(host, name, value);
}

void describe(QWidget *host, const QString &name, const QString &value)
{
    if (!host)
        return;
    installFactoryOnce();
    host->setProperty(valueProperty, value);
    host->setAccessibleName(name);
    // Readers that ask for no value still hear the state; setting it announces the change.
    host->setAccessibleDescription(value);
}

} // namespace TrayIconAccessibility
