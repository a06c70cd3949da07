#pragma once

#include "Expansion/PasteKey.h"
#include "Keys/HeldKeyReplay.h"
#include "Matching/ExpansionDecision.h"
#include "Platform/ClipboardSnapshot.h"
#include "Platform/FrontApplication.h"
#include "Placeholders/RenderSegment.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QTimer;
class SerialQueue;

namespace Platform {
class ClipboardService;
class FrontApplicationService;
class KeyboardGrab;
class KeyPoster;
} // namespace Platform

// Types an expansion into the front application: erases the typed trigger with BackSpace presses,
// pastes the text through the clipboard (or the PRIMARY selection, where the target's paste key
// reads that one), moves the cursor back with Left Arrow presses and presses the keys that key
// placeholders ask for, all as synthetic keys. The user's clipboard is saved before the paste and
// put back afterwards, but only while it still holds what was pasted. A paste the target never
// fetched fails the injection: nothing arrived, so nothing counts as expanded. A target that was
// stopped then still has the paste key in its queue: the selection keeps the text until it ran
// again, so that whatever it pastes is the expansion and never the user's clipboard.
//
// Every injection runs on the serial queue "ortix.injector", one after the other, and sleeps there
// between keys so the target sees them in order and at a pace it can follow. The clipboard and the
// front application are main-thread services: the queue reaches them through queued calls and
// waits for the answer, while the main thread never waits for the queue. The object itself lives
// on the main thread; destroying it cancels what is still queued or running.
//
// Once the settle check has passed, the user's keyboards are held: what they type meanwhile waits
// and goes in after the last step, in the order typed, at the cursor the expansion left. A key
// that slipped in between the check and the hold cancels the injection before anything is erased.
// Every step (each BackSpace, the paste, each key token, each batch of Left presses) first makes
// sure the user has not clicked, pressed Escape or typed where the keys go (a keyboard that could
// not be held) and the front window is still the target: the rest of a long injection would go to
// whatever window took the focus. Stopped, the injection puts their clipboard back.
class TextInjector final : public QObject {
    Q_OBJECT

public:
    using milliseconds = std::chrono::milliseconds;

    // The pace of an injection. Applications read synthetic keys and the clipboard at their own
    // speed, and these pauses are what lets the slow ones keep up, so they are part of the
    // behaviour. Tests run the very same steps on a table scaled down.
    struct Pauses {
        milliseconds start{40};                 // before the first focus check
        milliseconds beforeQuiescenceCheck{120};
        milliseconds afterDelete{4};            // after each BackSpace
        milliseconds afterErasing{30};          // after the last BackSpace, before the snapshot
        milliseconds afterClipboardWrite{80};   // before the paste chord
        milliseconds aroundPasteKey{15};        // before the paste chord, and after it
        milliseconds afterTextSegment{120};
        milliseconds afterKeySegment{150};
        milliseconds beforeCursorMoves{120};
        milliseconds afterLeftArrow{3};
        milliseconds beforeTrailingKey{120};
        milliseconds afterModifierKey{10};      // before and after a key token with modifiers
        // The clipboard comes back no sooner than this after the paste, whatever the library's
        // restore delay says, and no later than the maximum: the delay comes from a file that
        // other programs and devices write.
        milliseconds minimumRestoreDelay{200};
        milliseconds maximumRestoreDelay{10000};
        // How long the user may still hold a modifier (left from typing the trigger) before the
        // first synthetic key: BackSpace with Control held erases a whole word. A key still down
        // before the keyboards are held is waited for as long.
        milliseconds heldModifiersLimit{500};
        // How long after the paste the target may take to fetch the text before the clipboard is
        // taken back anyway, and how often the queue looks in the meantime.
        milliseconds fetchLimit{2000};
        milliseconds fetchPoll{10};

        // Every pause multiplied by `factor` (polls at least 1 ms apart).
        Pauses scaled(double factor) const;
    };

    // Asked once, just before the keys go out: did the user type or click since the match?
    using Quiescence = std::function<ExpansionDecision()>;
    // Asked on the main thread before every step once the keys have begun to go out: true when the
    // user typed or clicked since the injection was decided.
    using Interruption = std::function<bool()>;

    // Left presses of a cursor mark beyond this many are not made: the cursor stays at the end of
    // the text. At the program's pace that is three seconds of keys already.
    static constexpr int maxCursorMoves = 1000;
    // Steps of one key each are checked in batches of this many.
    static constexpr int cursorMovesPerCheck = 10;

    // One injection. Without segments the text is pasted and the trailing keys are pressed after
    // it; with segments, their text runs and key presses go out in order instead.
    struct Request {
        int backspaces = 0;                 // characters to erase first
        QString text;
        int cursorOffsetFromEnd = 0;        // Left Arrow presses after the text
        QStringList trailingKeys;           // key texts
        std::optional<QList<RenderSegment>> segments;
        double restoreClipboardAfter = 0;   // seconds after the paste
        bool playSound = false;
        // The application that must still be in front; none: whatever is in front.
        std::optional<Platform::FrontApplication> expectedTarget;
        Quiescence quiescence;
        Interruption interrupted;
        // Held from the settle check to the last step; none: the keyboards stay free and the
        // user's first key stops the injection.
        Platform::KeyboardGrab *keyboardGrab = nullptr;
        // Runs on the main thread after a finished injection; a cancelled one calls nothing.
        std::function<void()> completion;
    };

    using SoundPlayer = std::function<void()>;

    // The services must outlive the injector. The first form is the program's: the pauses above
    // and the desktop's sound; the second lets tests scale the pauses and hear the sound.
    TextInjector(Platform::KeyPoster &keyPoster, Platform::ClipboardService &clipboard,
                 Platform::FrontApplicationService &frontApplication, QObject *parent = nullptr);
    // `playSound` runs on the main thread.
    TextInjector(Platform::KeyPoster &keyPoster, Platform::ClipboardService &clipboard,
                 Platform::FrontApplicationService &frontApplication, const Pauses &pauses,
                 SoundPlayer playSound, QObject *parent = nullptr);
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
    // A clipboard snapshot waiting to be put back, and the text that must still be there for it.
    struct PendingRestore {
        Platform::ClipboardService *selection = nullptr;
        Platform::ClipboardSnapshot snapshot;
        QString pasted;
    };

    // One injection on the queue; false once it was cancelled or stopped.
    bool inject(const Request &request);
    bool injectKeys(const Request &request);
    // Holds the keyboards right after the settle check, once no key is down (waited for up to
    // heldModifiersLimit); false, with nothing held, when a key of the user's got through before
    // the hold or stayed down. Without a hold to be had the injection goes on.
    bool holdKeyboards(const Request &request);
    // Gives the keyboards back and types what the user typed meanwhile, once the target has the
    // text of the last paste. Harmless when nothing is held.
    void letGo();
    // Types held keys again; the second form leaves the keys still down in `down` (see
    // HeldKeyReplay::plan).
    void replay(const QList<HeldKeyReplay::HeldKey> &keys);
    void replay(const QList<HeldKeyReplay::HeldKey> &keys, QList<quint16> &down);
    // Saves the user's clipboard and writes the first text to paste, in the first step's check:
    // the erase is followed by the paste chord without a write in between.
    bool writeAhead(const QString &text);

    // Before each step once keys have gone out: false, with one line in the log, when the user
    // typed, the focus moved, expansion was paused or the injector shuts down. `first` runs on the
    // main thread just before the check and `then` just after it, when it passed, in the same
    // visit there.
    bool mayGoOn(const std::function<void()> &first = {}, const std::function<void()> &then = {});

    bool erase(int count);
    // Pastes `text` in one go, or, where the target asks before pasting control characters, its
    // runs of other characters with Return and Tab pressed between them.
    bool paste(const QString &text);
    bool pressPasteKey();
    // The selection the target's paste key reads.
    Platform::ClipboardService &pasteSelection();
    bool press(const QString &keyText);
    bool moveCursorLeft(int count);
    // Sends a chord once no key is down, waiting for held keys up to heldModifiersLimit.
    bool chord(const QList<quint16> &modifiers, quint16 key);
    // False, with one line in the log, when the target never fetched the text of the last paste;
    // false too when the injector shuts down first.
    bool restoreClipboard(std::chrono::steady_clock::time_point pastedAt, double minimumDelay);
    // On the main thread: what the user had on `selection`. While a late paste still keeps the
    // expansion there, that is the snapshot waiting for it.
    Platform::ClipboardSnapshot userSnapshot(Platform::ClipboardService &selection);
    // On the main thread: writes the text to paste, taking over from a late restore there.
    void writeTransientText(Platform::ClipboardService &selection, const QString &text);
    // The snapshot this injection saved from `selection`, if any.
    const Platform::ClipboardSnapshot *savedFrom(const Platform::ClipboardService *selection) const;
    // On the main thread, at the fetch limit: keeps the expansion on the selection while the
    // target is stopped; false when it is not and the snapshot may go back now.
    bool holdForStoppedTarget(const PendingRestore &restore);
    // One look of the late-restore watch (main thread).
    void checkLateRestore();
    // Pastes one run of text in one go.
    bool pasteRun(const QString &text);
    // What goes on the selection ahead of the erase for a paste of `text`: all of it, or its first
    // run where the target takes control characters as keys; empty when it begins with a key.
    QString firstRun(const QString &text) const;
    // On the main thread: the snapshot goes back while the selection still holds `pasted`.
    static void putBack(Platform::ClipboardService &selection, const Platform::ClipboardSnapshot &snapshot,
                        const QString &pasted);
    enum class Fetch {
        fetched,     // or the selection changed hands, after which nobody can tell
        notFetched,  // still ours and unread at the deadline
        stopped,     // the injector shuts down
    };
    // Waits until the target has fetched the text of the last paste, or the selection changed
    // hands, or `deadline`, then runs `then` on the main thread in the visit that found it so,
    // telling it whether the text is still waiting to be fetched.
    Fetch waitForFetch(std::chrono::steady_clock::time_point deadline,
                       const std::function<void(bool unfetched)> &then = {});

    // A key down and up back to back; the up is skipped when the down could not be sent.
    bool tap(quint16 virtualKeyCode);

    // Sleeps on the queue; false when the injector is shutting down.
    bool pause(milliseconds duration);
    bool pauseUntil(std::chrono::steady_clock::time_point when);
    // Runs `work` on the main thread and waits for it; false when the injector shuts down first.
    bool onMainThread(const std::function<void()> &work);

    std::optional<Platform::FrontApplication> frontApplication();

    Platform::KeyPoster &m_keyPoster;
    Platform::ClipboardService &m_clipboard;
    Platform::FrontApplicationService &m_frontApplication;
    const Pauses m_pauses;
    const SoundPlayer m_playSound;

    // The running injection; touched on the queue only.
    const Request *m_request = nullptr;
    quint64 m_requestGeneration = 0;
    std::optional<std::chrono::steady_clock::time_point> m_lastPasteAt;
    QString m_written;                  // the text last put on the clipboard
    Platform::ClipboardService *m_writtenTo = nullptr;  // and the selection it went to
    // Until the first step's check has looked at the front window once more; what it found.
    bool m_settling = false;
    PasteKey m_pasteKey;                // how the front window pastes
    // The user's clipboard as it was before the injection's first key token or paste, and PRIMARY
    // as it was before the first paste through it: each labelled with the selection it was read
    // from, as it goes back to that one only.
    struct SavedSelection {
        Platform::ClipboardService *selection = nullptr;
        Platform::ClipboardSnapshot snapshot;
    };
    QList<SavedSelection> m_saved;
    // The front window as the first step found it: the target whose paste may come late.
    Platform::FrontApplication m_target;
    // The text writeAhead() put on the paste selection for the first paste, and when.
    bool m_writtenAhead = false;
    std::chrono::steady_clock::time_point m_writtenAt;

    std::mutex m_lock;  // guards m_stopping, m_generation, m_pendingRestore and main-thread calls
    std::condition_variable m_wake;
    bool m_stopping = false;
    quint64 m_generation = 0;           // counts stopAll()
    std::optional<PendingRestore> m_pendingRestore;
    // A paste whose target was stopped (a debugger, a job-control stop) when the limit passed: its
    // paste key waits in the target's queue. The selection keeps the expansion until the target
    // fetched it, or ran long enough after it went on without fetching; only then does the user's
    // clipboard come back, so a late paste never pastes it. Main thread only.
    struct LateRestore {
        PendingRestore restore;
        Platform::FrontApplication target;
        std::optional<std::chrono::steady_clock::time_point> runningSince;
    };
    QList<LateRestore> m_lateRestores;
    QTimer *m_lateRestoreWatch = nullptr;
    // The keyboards the running injection holds; set and cleared on the main thread.
    Platform::KeyboardGrab *m_heldGrab = nullptr;

    std::atomic<int> m_injecting{0};
    std::unique_ptr<SerialQueue> m_queue;
};
