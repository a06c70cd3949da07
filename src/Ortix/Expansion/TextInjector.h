#pragma once

#include "Expansion/InjectionPacer.h"
#include "Expansion/InjectionPauses.h"
#include "Expansion/KeyboardHold.h"
#include "Expansion/PaceClock.h"
#include "Expansion/PasteKey.h"
#include "Expansion/SelectionCustody.h"
#include "Injection/InjectionPlan.h"
#include "Matching/ExpansionDecision.h"
#include "Platform/FrontApplication.h"

#include <QObject>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class SerialQueue;

namespace Platform {
class ClipboardService;
class FrontApplicationService;
class KeyboardGrab;
class KeyPoster;
class WindowPing;
} // namespace Platform

// Types an expansion into the front application: erases the typed trigger with BackSpace presses,
// pastes the text through the clipboard (or the PRIMARY selection, where the target's paste key
// reads that one), moves the cursor back with Left Arrow presses and presses the keys that key
// placeholders ask for, all as synthetic keys. What goes out is an InjectionPlan, made once per
// expansion in its first check, which knows the target; this runs it. The user's selections are in
// the custody of a SelectionCustody (saved, written, given back once fetched), and the user's
// keyboards are held by a KeyboardHold from the quiescence check to the last step. A paste the target never fetched
// fails the injection: nothing arrived, so nothing counts as expanded.
//
// Every injection runs on the serial queue "ortix.injector", one after the other, and sleeps there
// between keys so the target sees them in order and at a pace it can follow. The selections, the
// hold and the front application are main-thread services: each step reaches them in one queued
// call (a visit, see InjectionPacer) and waits for it, while the main thread never waits for the
// queue. The object itself lives on the main thread; destroying it cancels what is still queued or
// running.
//
// A key that slipped in between the quiescence check and the hold cancels the injection before
// anything is erased. Every step (each BackSpace, the paste, each key token, each batch of Left
// presses) first makes sure the user has not clicked, pressed Escape or typed where the keys go (a
// keyboard that could not be held) and the front window is still the target: the rest of a long
// injection would go to whatever window took the focus. Stopped, the injection puts their
// clipboard back.
class TextInjector final : public QObject {
    Q_OBJECT

public:
    using milliseconds = std::chrono::milliseconds;

    // The pace of an injection (see InjectionPauses).
    using Pauses = InjectionPauses;

    // Asked once, just before the keys go out: did the user type or click since the match?
    using Quiescence = std::function<ExpansionDecision()>;
    // Asked on the main thread before every step once the keys have begun to go out: true when the
    // user typed or clicked since the injection was decided.
    using Interruption = std::function<bool()>;

    static constexpr int maxCursorMoves = InjectionPlan::maxCursorMoves;
    // Steps of one key each are checked in batches of this many.
    static constexpr int cursorMovesPerCheck = 10;

    // One injection: what it types, and how it goes.
    struct Request : InjectionPlan::Content {
        double restoreClipboardAfter = 0;   // seconds after the paste
        bool playSound = false;
        // The application that must still be in front; none: whatever is in front.
        std::optional<Platform::FrontApplication> expectedTarget;
        Quiescence quiescence;
        Interruption interrupted;
        // Held from the quiescence check to the last step; none: the keyboards stay free and the
        // user's first key stops the injection.
        Platform::KeyboardGrab *keyboardGrab = nullptr;
        // Runs on the main thread after a finished injection; a cancelled one calls nothing.
        std::function<void()> completion;
    };

    using SoundPlayer = std::function<void()>;

    // The services must outlive the injector. The first form is the program's: the default pauses,
    // the steady clock and the desktop's sound; the second lets tests scale the pauses, pace them
    // by a clock of their own (none: the steady clock) and hear the sound.
    TextInjector(Platform::KeyPoster &keyPoster, Platform::ClipboardService &clipboard,
                 Platform::FrontApplicationService &frontApplication, Platform::WindowPing &windowPing,
                 QObject *parent = nullptr);
    // `playSound` runs on the main thread.
    TextInjector(Platform::KeyPoster &keyPoster, Platform::ClipboardService &clipboard,
                 Platform::FrontApplicationService &frontApplication, Platform::WindowPing &windowPing,
                 const Pauses &pauses,
                 SoundPlayer playSound, std::unique_ptr<PaceClock> clock = nullptr, QObject *parent = nullptr);
    ~TextInjector() override;

    const Pauses &pauses() const { return m_pauses; }

    // Returns at once; the injection is queued behind those before it. Nothing after shutDown().
    void expand(Request request);

    // From expand() until that injection and every one queued behind it have ended, finished or not.
    bool isInjecting() const { return m_injecting.load() > 0; }

    // Stops the running injection before its next step and drops the queued ones: the user paused
    // expansion.
    void stopAll();

    // Ends the queue for good, then puts back the user's clipboard if an injection was still
    // waiting to do so: the program is quitting, and the text of the paste must not outlive it in
    // the user's clipboard. Main thread; the destructor calls it too.
    void shutDown();

Q_SIGNALS:
    // The last injection on the queue ended (isInjecting() is false now). From the queue's thread.
    void injectionsEnded();

private:
    // One injection on the queue; false once it was cancelled or stopped.
    bool inject(const Request &request);
    // Holds the keyboards right after the quiescence check, once no key is down (waited for up to
    // heldModifiersLimit, as a held modifier is); see KeyboardHold::hold(), which runs `whenHeld`.
    bool holdKeyboards(const Request &request, const std::function<void()> &whenHeld);
    // The first check, made for every injection just before its first key: the front window is
    // looked at once more, the plan is made for the way it pastes, and the first text goes on the
    // selection ahead of the erase. Then every step in turn; the user's clipboard comes back at
    // the end or once stopped, and the keyboards are let go.
    bool runPlan(const Request &request);
    bool runStep(const InjectionPlan::Step &step);
    // Gives the keyboards back once the target has the text of the last paste, or never will: a
    // key that reached it first would go in ahead of the text. A target stopped or busy when the
    // fetch limit passed, or one that cannot be asked, is waited for up to stalledTargetLimit, or
    // until the user presses Escape.
    void letGo();

    // On the main thread, before each step once keys have gone out: false, with one line in the
    // log, when expansion was paused or the injector shuts down, the hold got lost, the user typed
    // where the keys go (a keyboard that could not be held) or the focus moved. The first check
    // (`settling`) also finds the front window and its paste key.
    bool check(bool settling);
    // A check in a visit of its own; `first` runs on the main thread just before it, in the same
    // visit.
    bool mayGoOn(const std::function<void()> &first = {});

    // Sends a chord once no key is down, waiting for held keys up to heldModifiersLimit; each try
    // checks first, running `first` in that visit.
    bool chord(const QList<quint16> &modifiers, quint16 key, const std::function<void()> &first = {});
    bool erase(int count);
    // One text on the paste selection and the paste key.
    bool paste(const InjectionPlan::Step &step);
    bool pressPasteKey();
    bool pressKey(const InjectionPlan::Step &step);
    bool moveCursorLeft(int count);
    // A key down and up back to back; the up is skipped when the down could not be sent.
    bool tap(quint16 virtualKeyCode);

    enum class Fetch {
        fetched,     // or the selection changed hands, after which nobody can tell; or no paste yet
        notFetched,  // still ours and unread at the deadline
        stopped,     // the injector shuts down
    };
    // Waits until the target has fetched the text of the last paste, or the selection changed
    // hands, or the fetch limit passed, then runs `then` on the main thread in the visit that
    // found it so, telling it whether the text is still waiting to be fetched. Without a paste
    // yet: `then` in one visit. The wait is progress for the keyboard hold: the target is asked
    // meanwhile whether it reads its events. With `stalled`: past the fetch limit it goes on
    // while the target may still fetch (see SelectionCustody::mayStillFetch), up to
    // stalledTargetLimit after the paste, unless the user interrupts; `*stalled` tells whether it
    // did.
    Fetch waitForFetch(const std::function<void(bool unfetched)> &then = {}, bool *stalled = nullptr);
    // False, with one line in the log, when the target never fetched the text of the last paste;
    // false too when the injector shuts down first. Once the text is in, `then` runs in the visit
    // that gave the clipboard back; nothing written, it is not run.
    bool restoreClipboard(PaceClock::TimePoint pastedAt, double minimumDelay, const std::function<void()> &then = {});
    // Main thread: a finished injection's sound and completion.
    void finished(const Request &request);

    KeyboardHold::Visit visitor();

    Platform::KeyPoster &m_keyPoster;
    Platform::FrontApplicationService &m_frontApplication;
    const Pauses m_pauses;
    const SoundPlayer m_playSound;
    // The pauses, the visits to the main thread and the stop state.
    InjectionPacer m_pacer;
    SelectionCustody m_custody;
    KeyboardHold m_hold;

    // The running injection; touched on the queue, and on the main thread in its visits there.
    const Request *m_request = nullptr;
    quint64 m_requestGeneration = 0;   // the pacer's count of stops when it was queued
    PasteKey m_pasteKey;                // how the front window pastes
    // The front window as the checks found it: the target whose paste may come late, and the
    // window each check asks about again.
    Platform::FrontApplication m_target;
    std::optional<PaceClock::TimePoint> m_lastPasteAt;
    // When the first text went on the selection ahead of the erase.
    PaceClock::TimePoint m_writtenAheadAt;
    bool m_wrote = false;               // a text went on a selection

    std::atomic<int> m_injecting{0};
    std::unique_ptr<SerialQueue> m_queue;
};
