#pragma once

#include <QPushButton>

#include <functional>
#include <utility>

class LocalizationManager;

namespace Platform {
class KeyboardLayoutService;
}

// The control that sets one global hot key: a push button showing the hot key as the desktop
// writes it ("Ctrl+Alt+Super+S", an em dash for none). A click starts recording and the next key
// pressed with a modifier becomes the hot key; Escape, a second click, leaving the window or
// losing the focus end recording with nothing written. A key with neither Ctrl, Alt nor Super
// (the function keys aside) would be taken from every application while the program runs, so it
// is refused with a reason and recording goes on. The context menu's Clear sets no hot key.
//
// While recording, every key press reaches the recorder and nothing else: no shortcut of the
// window fires.
class ShortcutRecorderView final : public QPushButton
{
    Q_OBJECT

public:
    using Read = std::function<std::pair<quint32, quint32>()>;
    using Write = std::function<void(quint32 keyCode, quint32 modifiers)>;

    // The narrowest the button gets, so that the rows of short chords line up.
    static constexpr int buttonWidth = 130;

    // `read` gives the bound key code and modifier mask; `write` stores both.
    ShortcutRecorderView(Read read, Write write, const LocalizationManager &loc,
                         const Platform::KeyboardLayoutService &layout, QWidget *parent = nullptr);
    ~ShortcutRecorderView() override;

    bool isRecording() const { return m_recording; }
    void startRecording();
    void stopRecording();
    // Sets key code and mask to 0: no hot key.
    void clear();
    // Shows the bound value again.
    void refresh();

    // What a key press with this (library) key code and mask does while recording: nothing to
    // record (a modifier alone, no modifier), a refusal with its reason, or a hot key.
    enum class Verdict { keepWaiting, refused, accepted };
    static Verdict judge(quint32 keyCode, quint32 modifiers);

Q_SIGNALS:
    // A chord was refused; `reason` is one line for the user. An empty reason clears it.
    void refusalChanged(const QString &reason);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void handleKey(QKeyEvent *event);
    void setRefusal(const QString &reason);

    Read m_read;
    Write m_write;
    const LocalizationManager &m_loc;
    const Platform::KeyboardLayoutService &m_layout;
    bool m_recording = false;
    bool m_refused = false;
};
