#include "UI/FormTextArea.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>

namespace FormTextArea {

namespace {

bool isControlTab(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    return key->key() == Qt::Key_Tab && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

class ControlTabTypesTab final : public QObject
{
public:
    explicit ControlTabTypesTab(QPlainTextEdit *area)
        : QObject(area)
        , m_area(area)
    {
        area->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_area || !isControlTab(event))
            return false;
        // Claimed before any window shortcut can take it (tab switching, focus chains).
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (!m_area->isReadOnly())
            m_area->insertPlainText(QStringLiteral("\t"));
        return true;
    }

private:
    QPlainTextEdit *m_area;
};

} // namespace

void tabLeaves(QPlainTextEdit *area)
{
    area->setTabChangesFocus(true);
    new ControlTabTypesTab(area);
}

} // namespace FormTextArea
