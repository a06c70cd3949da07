#include "UI/ReturnKey.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>

namespace ReturnKey {

namespace {

bool isReturn(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && !(key->modifiers() & ~Qt::KeypadModifier);
}

class ButtonPress final : public QObject
{
public:
    explicit ButtonPress(QAbstractButton *button)
        : QObject(button)
        , m_button(button)
    {
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_button || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!isReturn(key))
            return false;
        if (!key->isAutoRepeat() && m_button->isEnabled())
            m_button->click();
        return true;
    }

private:
    QAbstractButton *m_button;
};

} // namespace

void route(QWidget *window, std::function<void()> mainAction)
{
    const auto press = [window, mainAction = std::move(mainAction)] {
        if (QPushButton *button = focusedButton(window)) {
            button->click();
            return;
        }
        if (mainAction)
            mainAction();
    };
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto *shortcut = new QShortcut(key, window);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, window, press);
    }
}

void pressesButton(QAbstractButton *button)
{
    // A push button does it itself once it is an auto-default one.
    if (auto *push = qobject_cast<QPushButton *>(button)) {
        push->setAutoDefault(true);
        return;
    }
    new ButtonPress(button);
}

QPushButton *focusedButton(const QWidget *window)
{
    auto *button = qobject_cast<QPushButton *>(QApplication::focusWidget());
    if (!button || !button->isVisible() || !button->isEnabled())
        return nullptr;
    return window->isAncestorOf(button) ? button : nullptr;
}

} // namespace ReturnKey
