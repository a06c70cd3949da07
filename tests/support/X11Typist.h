#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace X11Test {

// Someone at a keyboard: by default a master device added for the test, whose XTest keyboard
// types into the window that has the core keyboard's focus. The program sees its keys come from a
// device apart from the shared XTest keyboard it posts through, as a physical keyboard's are.
// Removed again (with its devices) when destroyed.
class Typist {
public:
    // One key: pressed `atMs` after the start of a run and held `holdMs`, Shift around it when
    // the character needs it. A part of a stroke lets a key stay down from one run to the next
    // (a modifier held across steps): its press in one run, its release in a later one.
    enum class Part { both, pressOnly, releaseOnly };
    struct Stroke {
        quint16 evdevCode = 0;
        bool shift = false;
        int atMs = 0;
        int holdMs = 0;
        // Modifier keys (evdev codes) pressed before the key, in order, and released after it.
        QList<quint16> with;
        Part part = Part::both;
    };

    // A master keyboard of its own, as a second keyboard with a focus of its own.
    static std::unique_ptr<Typist> create();
    // The display's own keyboard, a slave of the core keyboard as a USB keyboard is: its keys go
    // through the core keyboard's state, the one the program's replayed keys go through too.
    static std::unique_ptr<Typist> onCoreKeyboard();
    ~Typist();

    // The display's keyboard a typist on the core keyboard types on; 0 for one with a master of
    // its own (it types through that master's XTest keyboard).
    quint16 device() const;
    // The master keyboard added for the typist; 0 for one on the core keyboard.
    quint16 masterKeyboard() const;

    // One key by its evdev code.
    static Stroke key(quint16 evdevCode, int atMs, int holdMs, Part part = Part::both);

    // What the server has down on the typist's master keyboard and the modifiers in force there
    // (XQueryKeymap, XkbGetState): X key codes and the base modifier mask.
    struct KeyboardState {
        QList<int> keysDown;
        quint8 modifiers = 0;
        bool operator==(const KeyboardState &) const = default;
    };
    std::optional<KeyboardState> keyboardState();

    Typist(const Typist &) = delete;
    Typist &operator=(const Typist &) = delete;

    // Sends the typist's keys where the core keyboard's go now; false while those go elsewhere
    // than `window` or a child of it (none: anywhere will do).
    bool followCoreFocus(quint32 window = 0);

    // Strokes for `text` (US layout: letters, digits, space, a little punctuation; "\t" is Tab and
    // "\x1b" Escape), the first at `startMs` and the others `paceMs` apart, each held `holdMs`.
    static QList<Stroke> strokes(const QString &text, int paceMs, int holdMs, int startMs = 0);

    // Types the strokes on a thread of its own, at their times, while the caller's event loop runs;
    // returns when the last key is up. False when a key could not be sent.
    bool play(const QList<Stroke> &strokes);

    // Whether the keys of the last run reached the server at the pace they were typed at, judged
    // by the server's time stamps of them (those the program sees), not by the clock of the
    // process: empty when they did, otherwise what was off, e.g. "key events 6 and 7 of 44
    // reached the server 3 ms apart, meant 80 ms".
    QString lastRunOffPace() const { return m_offPace; }

    // Plays the strokes until their keys reach the server at their pace, at most `tries` times:
    // on a busy machine the typist or the server may be held back and the keys come bunched, a
    // run the program's answer to a steady typist cannot be judged by. Before each run typed
    // again `again` readies the target (lets the last run's outcome settle, clears the text);
    // false from it ends the play. Each run typed again is said on the test's output, with why.
    struct PacedPlay {
        bool sent = false;     // every run's keys reached the server
        bool atPace = false;   // and the last run's at their pace
        int retyped = 0;       // runs typed again
    };
    PacedPlay playAtPace(const QList<Stroke> &strokes, const std::function<bool()> &again, int tries = 5);

private:
    Typist() = default;
    struct Connection;
    // Watches the keys the typist's device sends (XInput 2 raw key events on the root window),
    // for their server time stamps.
    bool watchOwnKeys();
    // A connection of the typist's own with XInput 2.2 announced; null without an X server or XInput.
    static std::unique_ptr<Connection> connectWithXInput();
    std::unique_ptr<Connection> m_connection;
    QString m_offPace;
};

} // namespace X11Test
