#include "Settings/ShortcutRecorderView.h"

#include "Expansion/GlobalShortcuts.h"
#include "Expansion/HotkeyFormatter.h"
#include "Keys/ModifierKeys.h"
#include "Keys/VirtualKeyTable.h"
#include "Localization/LocalizationManager.h"
#include "UI/Typography.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

namespace {

// The library's key code of Escape, which cancels recording whatever modifiers are held.
constexpr quint32 escapeKeyCode = 53;

} // namespace

ShortcutRecorderView::ShortcutRecorderView(Read read, Write write, const LocalizationManager &loc,
                                           const Platform::KeyboardLayoutService &layout, QWidget *parent)
    : QPushButton(parent)
    , m_read(std::move(read))
    , m_write(std::move(write))
    , m_loc(loc)
    , m_layout(layout)
{
    // Chords are written out in words ("Strg+Alt+Super+S"), in the window's own face: the button
    // keeps its width for short chords and grows for a long one rather than cutting it.
    setMinimumWidth(buttonWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFont(Typography::sized(TextStyle::body));
    // Return starts recording as Space does; while recording every key is the chord's.
    setAutoDefault(true);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_recording)
            stopRecording();
        else
            startRecording();
    });
    refresh();
}

ShortcutRecorderView::~ShortcutRecorderView() = default;

ShortcutRecorderView::Verdict ShortcutRecorderView::judge(quint32 keyCode, quint32 modifiers)
{
    if (modifiers == 0)
        return Verdict::keepWaiting;
    if (GlobalShortcuts::takesTypingKey(keyCode, modifiers))
        return Verdict::refused;
    return Verdict::accepted;
}

void ShortcutRecorderView::startRecording()
{
    if (!isEnabled() || m_recording)
        return;
    m_recording = true;
    setFocus(Qt::MouseFocusReason);
    refresh();
}

void ShortcutRecorderView::stopRecording()
{
    if (!m_recording)
        return;
    m_recording = false;
    setRefusal(QString());
    refresh();
}

void ShortcutRecorderView::clear()
{
    m_write(0, 0);
    refresh();
}

void ShortcutRecorderView::refresh()
{
    if (m_recording) {
        setText(m_loc.localized(QStringLiteral("shortcut.recording")));
        return;
    }
    const auto [keyCode, modifiers] = m_read();
    setText(HotkeyFormatter::description(keyCode, modifiers, m_layout));
}

bool ShortcutRecorderView::event(QEvent *event)
{
    if (m_recording) {
        // Every key goes to the recorder: no window shortcut (Escape leaving the page, the menu's
        // keys) and no focus move by Tab while a chord is being taken.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            handleKey(static_cast<QKeyEvent *>(event));
            return true;
        }
    }
    return QPushButton::event(event);
}

void ShortcutRecorderView::keyPressEvent(QKeyEvent *event)
{
    if (m_recording) {
        handleKey(event);
        return;
    }
    QPushButton::keyPressEvent(event);
}

void ShortcutRecorderView::handleKey(QKeyEvent *event)
{
    event->accept();
    const std::optional<quint16> keyCode = VirtualKeyTable::virtualKeyCodeOfXKeycode(event->nativeScanCode());
    if (event->key() == Qt::Key_Escape || (keyCode && *keyCode == escapeKeyCode)) {
        stopRecording();
        return;
    }
    if (ModifierKeys::isModifierKey(event->key()) || !keyCode)
        return;
    const quint32 modifiers = HotkeyFormatter::modifierMask(event->modifiers());
    switch (judge(*keyCode, modifiers)) {
    case Verdict::keepWaiting:
        return;
    case Verdict::refused:
        setRefusal(m_loc.localized(QStringLiteral("shortcut.refused"),
                                   {HotkeyFormatter::description(*keyCode, modifiers, m_layout)}));
        return;
    case Verdict::accepted:
        m_write(*keyCode, modifiers);
        stopRecording();
        return;
    }
}

void ShortcutRecorderView::setRefusal(const QString &reason)
{
    if (reason.isEmpty() && !m_refused)
        return;
    m_refused = !reason.isEmpty();
    Q_EMIT refusalChanged(reason);
}

void ShortcutRecorderView::hideEvent(QHideEvent *event)
{
    stopRecording();
    QPushButton::hideEvent(event);
}

void ShortcutRecorderView::focusOutEvent(QFocusEvent *event)
{
    // The context menu takes the focus for a while; recording ends only for a real move away.
    if (event->reason() != Qt::PopupFocusReason)
        stopRecording();
    QPushButton::focusOutEvent(event);
}

void ShortcutRecorderView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    menu.addAction(m_loc.localized(QStringLiteral("common.clear")), this, &ShortcutRecorderView::clear);
    menu.exec(event->globalPos());
}

void ShortcutRecorderView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        stopRecording();
    QPushButton::changeEvent(event);
}
