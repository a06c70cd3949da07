#include "Expansion/TextInjector.h"

#include "Keys/KeyStroke.h"
#include "Logging/Log.h"
#include "Platform/ClipboardService.h"
#include "Platform/FrontApplicationService.h"
#include "Platform/KeyPoster.h"
#include "Platform/KeyboardGrab.h"
#include "Support/SerialQueue.h"
#include "Expansion/PasteRuns.h"
#include "Expansion/SystemSound.h"
#include "Text/Text.h"
#include "Keys/VirtualKeyTable.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

#include <sys/prctl.h>

using Platform::FrontApplication;
using Clock = std::chrono::steady_clock;

namespace {

// BackSpace, not Delete: in X11 text widgets Delete erases the character after the cursor, and the
// trigger was typed before it.
constexpr quint16 eraseKey = 51;
constexpr quint16 leftArrowKey = 123;

// How often a paste held back for a stopped target looks whether it may give the selection back.
constexpr std::chrono::milliseconds lateRestorePoll{50};

// The modifiers of a key token in the order they go down; they come up in the reverse order.
struct ModifierKey {
    KeyStroke::Modifiers modifier;
    quint16 virtualKeyCode;
};
constexpr ModifierKey modifierKeys[] = {
    {KeyStroke::Modifiers::control, VirtualKeyTable::control},
    {KeyStroke::Modifiers::option, VirtualKeyTable::option},
    {KeyStroke::Modifiers::shift, VirtualKeyTable::shift},
    {KeyStroke::Modifiers::command, VirtualKeyTable::command},
};

// The same application: the same process when the window told its process, else the same window.
bool isSameApplication(const FrontApplication &expected, const FrontApplication &front)
{
    if (!front.isValid())
        return false;
    if (expected.pid)
        return front.pid == expected.pid;
    return front.windowId == expected.windowId;
}

struct MainThreadCall {
    bool done = false;
    bool abandoned = false;  // the queue stopped waiting: `work` is gone
};

} // namespace

TextInjector::Pauses TextInjector::Pauses::scaled(double factor) const
{
    const auto scale = [factor](milliseconds pause) {
        return milliseconds(std::llround(double(pause.count()) * factor));
    };
    Pauses result;
    result.start = scale(start);
    result.beforeQuiescenceCheck = scale(beforeQuiescenceCheck);
    result.afterDelete = scale(afterDelete);
    result.afterErasing = scale(afterErasing);
    result.afterClipboardWrite = scale(afterClipboardWrite);
    result.aroundPasteKey = scale(aroundPasteKey);
    result.afterTextSegment = scale(afterTextSegment);
    result.afterKeySegment = scale(afterKeySegment);
    result.beforeCursorMoves = scale(beforeCursorMoves);
    result.afterLeftArrow = scale(afterLeftArrow);
    result.beforeTrailingKey = scale(beforeTrailingKey);
    result.afterModifierKey = scale(afterModifierKey);
    result.minimumRestoreDelay = scale(minimumRestoreDelay);
    result.maximumRestoreDelay = scale(maximumRestoreDelay);
    result.heldModifiersLimit = scale(heldModifiersLimit);
    result.fetchLimit = scale(fetchLimit);
    result.fetchPoll = std::max(milliseconds(1), scale(fetchPoll));
    return result;
}

TextInjector::TextInjector(Platform::KeyPoster &keyPoster, Platform::ClipboardService &clipboard,
                           Platform::FrontApplicationService &frontApplication, QObject *parent)
    : TextInjector(keyPoster, clipboard, frontApplication, Pauses{},
                   [] { SystemSound::play(SystemSound::expansionEvent); }, parent)
{
}

TextInjector::TextInjector(Platform::KeyPoster &keyPoster, Platform::ClipboardService &clipboard,
                           Platform::FrontApplicationService &frontApplication, const Pauses &pauses,
                           SoundPlayer playSound, QObject *parent)
    : QObject(parent)
    , m_keyPoster(keyPoster)
    , m_clipboard(clipboard)
    , m_frontApplication(frontApplication)
    , m_pauses(pauses)
    , m_playSound(std::move(playSound))
    , m_queue(std::make_unique<SerialQueue>(QStringLiteral("ortix.injector")))
{
    // The pauses are the pace the targets need, no more: without this the kernel may let each of
    // them run 50 µs long to batch wake-ups, and an expansion sleeps a dozen times before its text
    // lands.
    m_queue->async([] { prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL); });
}

TextInjector::~TextInjector()
{
    shutDown();
}

void TextInjector::shutDown()
{
    if (!m_queue)
        return;
    {
        const std::lock_guard lock(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    // Joins the queue: whatever runs or is still queued sees m_stopping at its next step and ends
    // there. Calls it posted to the main thread are never run: they die with this object.
    m_queue.reset();

    // The keys the user typed while the keyboards were held still go in.
    Platform::KeyboardGrab *held = nullptr;
    {
        const std::lock_guard lock(m_lock);
        held = std::exchange(m_heldGrab, nullptr);
    }
    if (held) {
        held->release();
        held->catchUp();
        replay(held->takeHeldKeys());
        Log::write(QStringLiteral("keyboards released before quitting"));
    }

    // A paste held back for a stopped target cannot be served once the program is gone.
    for (const LateRestore &late : std::exchange(m_lateRestores, {}))
        putBack(*late.restore.selection, late.restore.snapshot, late.restore.pasted);

    std::optional<PendingRestore> pending;
    {
        const std::lock_guard lock(m_lock);
        pending.swap(m_pendingRestore);
    }
    if (!pending)
        return;
    // The target may still be reading the text of a paste made a moment ago; it gets the time it
    // would have had, within the event loop that serves its request.
    Platform::ClipboardService &selection = *pending->selection;
    const Clock::time_point deadline = Clock::now() + m_pauses.fetchLimit;
    while (selection.ownsClipboard() && !selection.transientTextFetched() && Clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(m_pauses.fetchPoll.count()));
    putBack(selection, pending->snapshot, pending->pasted);
    Log::write(QStringLiteral("clipboard restored before quitting"));
}

void TextInjector::expand(Request request)
{
    if (!m_queue)
        return;  // shut down: the program is quitting
    quint64 generation = 0;
    {
        const std::lock_guard lock(m_lock);
        generation = m_generation;
    }
    ++m_injecting;
    m_queue->async([this, generation, request = std::move(request)] {
        m_request = &request;
        m_requestGeneration = generation;
        inject(request);
        m_request = nullptr;
        if (--m_injecting == 0)
            Q_EMIT injectionsEnded();
    });
}

void TextInjector::stopAll()
{
    const std::lock_guard lock(m_lock);
    ++m_generation;
}

bool TextInjector::inject(const Request &request)
{
    m_lastPasteAt.reset();
    m_written.clear();
    m_writtenTo = nullptr;
    m_saved.clear();
    m_target = {};
    m_writtenAhead = false;
    if (!pause(m_pauses.start))
        return false;
    {
        const std::lock_guard lock(m_lock);
        if (m_generation != m_requestGeneration)
            return false;  // paused before it began
    }

    if (request.expectedTarget) {
        const std::optional<FrontApplication> front = frontApplication();
        if (!front)
            return false;
        if (!isSameApplication(*request.expectedTarget, *front)) {
            Log::write(QStringLiteral("expansion cancelled — focus left the original app"));
            return false;
        }
    }

    if (request.quiescence) {
        if (!pause(m_pauses.beforeQuiescenceCheck))
            return false;
        if (!request.quiescence().is<ExpansionDecision::Proceed>()) {
            Log::write(QStringLiteral("expansion cancelled — user input after the match"));
            return false;
        }
    }

    // A modifier the user still holds from typing the trigger would turn every synthetic key into
    // a shortcut (Control-BackSpace erases a word, Alt-V opens a menu).
    if (!m_keyPoster.waitForModifiersReleased(m_pauses.heldModifiersLimit)) {
        Log::write(QStringLiteral("expansion cancelled — modifier keys held"));
        return false;
    }

    if (!holdKeyboards(request))
        return false;

    // The front window is looked at once more before the first key: in the visit to the main
    // thread that checks the first step (see mayGoOn), which also tells how it pastes.
    m_settling = true;
    m_pasteKey = PasteKey::forApplication({});
    const bool done = injectKeys(request);
    letGo();
    if (!done)
        return false;
    // Nothing to send, so no step looked.
    if (m_settling && !mayGoOn())
        return false;

    if (request.playSound && m_playSound)
        QMetaObject::invokeMethod(this, [this] { m_playSound(); }, Qt::QueuedConnection);
    if (request.completion)
        QMetaObject::invokeMethod(this, request.completion, Qt::QueuedConnection);
    return true;
}

bool TextInjector::holdKeyboards(const Request &request)
{
    if (!request.keyboardGrab)
        return true;
    Platform::KeyboardGrab &grab = *request.keyboardGrab;
    // A key still down (the trigger's last one, held a little long) is waited out as a held
    // modifier is: a hold taken over it would leave it down in the server.
    const Clock::time_point deadline = Clock::now() + m_pauses.heldModifiersLimit;
    for (;;) {
        Platform::KeyboardGrab::Outcome outcome = Platform::KeyboardGrab::Outcome::refused;
        bool slipped = false;
        QList<HeldKeyReplay::HeldKey> early;
        if (!onMainThread([&] {
                outcome = grab.hold();
                if (outcome == Platform::KeyboardGrab::Outcome::held) {
                    // The listener hears keys in the server's order: one heard as reaching the
                    // window now came before the hold, and the erase would take it for the
                    // trigger's.
                    slipped = request.interrupted && request.interrupted();
                    if (!slipped) {
                        const std::lock_guard lock(m_lock);
                        m_heldGrab = &grab;
                        return;
                    }
                    grab.release();
                }
                // Keys the grab took before it let go again still go to the window.
                grab.catchUp();
                early = grab.takeHeldKeys();
            }))
            return false;
        replay(early);
        switch (outcome) {
        case Platform::KeyboardGrab::Outcome::held:
            if (!slipped)
                return true;
            Log::write(QStringLiteral("expansion cancelled — user input after the match"));
            return false;
        case Platform::KeyboardGrab::Outcome::refused:
            Log::write(QStringLiteral("keyboards not held — another program holds one"));
            return true;
        case Platform::KeyboardGrab::Outcome::keysDown:
            break;
        }
        if (!early.isEmpty()) {
            Log::write(QStringLiteral("expansion cancelled — user input after the match"));
            return false;
        }
        if (Clock::now() >= deadline) {
            Log::write(QStringLiteral("expansion cancelled — keys held"));
            return false;
        }
        if (!pause(m_pauses.fetchPoll))
            return false;
    }
}

void TextInjector::letGo()
{
    Platform::KeyboardGrab *grab = nullptr;
    {
        const std::lock_guard lock(m_lock);
        grab = m_heldGrab;
    }
    if (!grab)
        return;
    // A key that reached the target before it had fetched the paste would go in ahead of the text.
    // One it never fetched is not waited for again: the user's keys still go in.
    if (m_lastPasteAt && waitForFetch(*m_lastPasteAt + m_pauses.fetchLimit) == Fetch::stopped)
        return;  // quitting: shutDown() lets go
    // Keys typed while these go in are held too; the hold ends once none is waiting. A key the user
    // still holds stays down from one batch to the next, and after the last.
    QList<quint16> down;
    for (;;) {
        QList<HeldKeyReplay::HeldKey> keys;
        bool released = false;
        if (!onMainThread([&] {
                grab->catchUp();
                keys = grab->takeHeldKeys();
                if (!keys.isEmpty())
                    return;
                grab->release();
                const std::lock_guard lock(m_lock);
                m_heldGrab = nullptr;
                released = true;
            }))
            return;
        if (released)
            break;
        replay(keys, down);
    }
    // Keys the server gave the hold before it took the release.
    QList<HeldKeyReplay::HeldKey> late;
    if (!onMainThread([&] {
            grab->catchUp();
            late = grab->takeHeldKeys();
        }))
        return;
    replay(late, down);
    // Told even when nothing stays down: the grab then stops following the user's keyboards.
    onMainThread([&] { grab->keepDownWhileHeld(down); });
}

void TextInjector::replay(const QList<HeldKeyReplay::HeldKey> &keys)
{
    for (const HeldKeyReplay::Step &step : HeldKeyReplay::plan(keys))
        m_keyPoster.replayKey(step.evdevCode, step.down);
}

void TextInjector::replay(const QList<HeldKeyReplay::HeldKey> &keys, QList<quint16> &down)
{
    for (const HeldKeyReplay::Step &step : HeldKeyReplay::plan(keys, down))
        m_keyPoster.replayKey(step.evdevCode, step.down);
}

bool TextInjector::writeAhead(const QString &text)
{
    // The selection depends on how the front window pastes, which this same visit finds out
    // (mayGoOn sets the paste key before it writes).
    Platform::ClipboardService *selection = nullptr;
    Platform::ClipboardSnapshot saved;
    QString ahead;
    const bool goOn = mayGoOn({}, [&] {
        ahead = firstRun(text);
        if (ahead.isEmpty())
            return;
        selection = &pasteSelection();
        saved = userSnapshot(*selection);
        writeTransientText(*selection, ahead);
    });
    if (!goOn)
        return false;
    if (!selection)
        return true;  // it begins with a key: nothing to write ahead
    m_saved.append({selection, std::move(saved)});
    m_written = ahead;
    m_writtenTo = selection;
    m_writtenAhead = true;
    m_writtenAt = Clock::now();
    return true;
}

bool TextInjector::injectKeys(const Request &request)
{
    // What the erase is followed by: the first text to paste, if the injection starts with one.
    QString firstText = request.text;
    if (request.segments) {
        const auto *run = request.segments->isEmpty() ? nullptr : request.segments->constFirst().as<RenderSegment::Text>();
        firstText = run ? run->text : QString();
    }
    if (request.backspaces > 0 && !firstText.isEmpty() && !writeAhead(firstText)) {
        restoreClipboard(Clock::now(), request.restoreClipboardAfter);
        return false;
    }
    if (!erase(request.backspaces) || !pause(m_pauses.afterErasing)) {
        letGo();
        restoreClipboard(Clock::now(), request.restoreClipboardAfter);
        return false;
    }

    // The user's clipboard is saved before the first key token or paste, whichever comes first:
    // a paste saves it in the same visit to the main thread that checks for typing and writes the
    // text.
    const Clock::time_point pastedAt = Clock::now();
    const auto restore = [&] {
        letGo();
        return restoreClipboard(pastedAt, request.restoreClipboardAfter);
    };
    // Stopped halfway, the user's clipboard still comes back, once the target has what was pasted.
    const auto stopped = [&] {
        restore();
        return false;
    };
    const int cursorMoves = std::min(request.cursorOffsetFromEnd, maxCursorMoves);

    if (request.segments) {
        const QList<RenderSegment> &segments = *request.segments;
        for (const RenderSegment &segment : segments) {
            if (const auto *key = segment.as<RenderSegment::Key>()) {
                // A key token may copy (Control-C): the user's clipboard is saved before it.
                if (!savedFrom(&m_clipboard)
                    && !onMainThread([&] { m_saved.append({&m_clipboard, userSnapshot(m_clipboard)}); }))
                    return stopped();
                if (!press(key->key) || !pause(m_pauses.afterKeySegment))
                    return stopped();
            } else if (const auto *run = segment.as<RenderSegment::Text>(); run && !run->text.isEmpty()) {
                if (!paste(run->text) || !pause(m_pauses.afterTextSegment))
                    return stopped();
            }
        }
        // After a key at the end the cursor is wherever that key put it.
        if (!segments.isEmpty() && !segments.last().is<RenderSegment::Key>() && cursorMoves > 0
            && !moveCursorLeft(cursorMoves))
            return stopped();
        if (!restore())
            return false;
        Log::write(QStringLiteral("inject done (%1 steps)").arg(segments.size()));
    } else {
        if (!request.text.isEmpty() && !paste(request.text))
            return stopped();
        if (cursorMoves > 0 && (!pause(m_pauses.beforeCursorMoves) || !moveCursorLeft(cursorMoves)))
            return stopped();
        for (const QString &key : request.trailingKeys) {
            if (!pause(m_pauses.beforeTrailingKey) || !press(key))
                return stopped();
        }
        if (!restore())
            return false;
        // The number of characters pasted is left out: it would tell the length of the snippet.
        Log::write(QStringLiteral("inject done (pasted text)"));
    }
    return true;
}

bool TextInjector::mayGoOn(const std::function<void()> &first, const std::function<void()> &then)
{
    {
        const std::lock_guard lock(m_lock);
        if (m_stopping)
            return false;
        if (m_generation != m_requestGeneration) {
            Log::write(QStringLiteral("expansion stopped — expansion paused"));
            return false;
        }
    }
    const Request &request = *m_request;
    const bool settling = std::exchange(m_settling, false);
    bool typed = false;
    bool moved = false;
    bool lost = false;
    FrontApplication front;
    // Both questions in one visit to the main thread. The front window's questions go out with the
    // round trip that catches up on input, so both checks cost the display server one.
    if (!onMainThread([&] {
            if (first)
                first();
            // The hold let go by itself (the injection stood still too long): the user's keys go
            // to the window again, and the rest would land among them.
            if (m_heldGrab && !m_heldGrab->isHolding()) {
                lost = true;
                return;
            }
            const auto checkInput = [&] { typed = request.interrupted && request.interrupted(); };
            if (!request.expectedTarget && !settling) {
                checkInput();
            } else {
                front = m_frontApplication.frontApplicationAround(checkInput);
                moved = !typed && request.expectedTarget && !isSameApplication(*request.expectedTarget, front);
            }
            // Known before `then`, which may write to the selection the paste key reads. The
            // injector's thread waits for this visit, so the field is not shared meanwhile.
            if (settling) {
                m_pasteKey = PasteKey::forApplication(front);
                m_target = front;
            }
            if (!typed && !moved && then)
                then();
        }))
        return false;
    if (lost) {
        Log::write(QStringLiteral("expansion stopped — the keyboards were let go"));
        return false;
    }
    if (request.keyboardGrab && !typed && !moved)
        request.keyboardGrab->noteProgress();
    if (typed)
        Log::write(QStringLiteral("expansion stopped — user input during the injection"));
    else if (moved && settling)
        Log::write(QStringLiteral("expansion cancelled — focus left the original app during settle"));
    else if (moved)
        Log::write(QStringLiteral("expansion stopped — focus left the original app"));
    return !typed && !moved;
}

bool TextInjector::erase(int count)
{
    // Each BackSpace on its own: a key the user typed in between would be the next one erased.
    // Sent only while no key is down, so a key pressed just after the check is seen at the next
    // one instead of being erased.
    for (int i = 0; i < count; ++i) {
        if (!chord({}, eraseKey))
            return false;
        if (!pause(m_pauses.afterDelete))
            return false;
    }
    return true;
}

bool TextInjector::paste(const QString &text)
{
    // How the target pastes is known once the front window was looked at.
    if (m_settling && !mayGoOn())
        return false;
    if (!m_pasteKey.asksBeforeControlCharacters)
        return pasteRun(text);
    for (const PasteRuns::Run &run : PasteRuns::split(text)) {
        if (!run.text.isEmpty()) {
            if (!pasteRun(run.text))
                return false;
            continue;
        }
        // The target inserts a paste when the answer to its request arrives: a key sent before
        // the text was fetched would go in ahead of it.
        if (m_lastPasteAt) {
            if (waitForFetch(*m_lastPasteAt + m_pauses.fetchLimit) != Fetch::fetched || !pause(m_pauses.aroundPasteKey))
                return false;
        }
        if (!chord({}, run.key))
            return false;
    }
    return true;
}

QString TextInjector::firstRun(const QString &text) const
{
    if (!m_pasteKey.asksBeforeControlCharacters)
        return text;
    const QList<PasteRuns::Run> runs = PasteRuns::split(text);
    return runs.isEmpty() ? QString() : runs.constFirst().text;
}

bool TextInjector::pasteRun(const QString &text)
{
    // The text of an earlier segment must be in the target before the next one replaces it.
    if (m_lastPasteAt) {
        switch (waitForFetch(*m_lastPasteAt + m_pauses.fetchLimit)) {
        case Fetch::fetched:
            break;
        case Fetch::notFetched:  // said once the selection is put back
        case Fetch::stopped:
            return false;
        }
    }
    // Written before the erase: the chord's own check is the step's.
    if (std::exchange(m_writtenAhead, false) && m_written == text)
        return pauseUntil(m_writtenAt + m_pauses.afterClipboardWrite) && pressPasteKey();
    Platform::ClipboardService &selection = pasteSelection();
    // Saving the user's selection (the first time), the check and the write share one visit to
    // the main thread, in that order.
    const bool saving = !savedFrom(&selection);
    Platform::ClipboardSnapshot saved;
    bool written = false;
    const bool goOn = mayGoOn([&] { if (saving) saved = userSnapshot(selection); },
                              [&] {
                                  writeTransientText(selection, text);
                                  written = true;
                              });
    if (saving && goOn)
        m_saved.append({&selection, std::move(saved)});
    if (!goOn || !written)
        return false;
    m_written = text;
    m_writtenTo = &selection;
    if (!pause(m_pauses.afterClipboardWrite))
        return false;
    return pressPasteKey();
}

bool TextInjector::pressPasteKey()
{
    if (!pause(m_pauses.aroundPasteKey))
        return false;

    if (!chord(m_pasteKey.modifiers, m_pasteKey.key))
        return false;
    m_lastPasteAt = Clock::now();
    return pause(m_pauses.aroundPasteKey);
}

Platform::ClipboardService &TextInjector::pasteSelection()
{
    if (m_pasteKey.selection == PasteKey::Selection::primary) {
        if (Platform::ClipboardService *primary = m_clipboard.primarySelection())
            return *primary;
    }
    return m_clipboard;
}

bool TextInjector::press(const QString &keyText)
{
    const std::optional<KeyStroke> stroke = KeyStroke::parse(keyText);
    if (!stroke) {
        // The key text is part of the snippet and stays out of the log.
        Log::write(QStringLiteral("unknown key skipped"));
        return true;
    }
    QList<quint16> modifiers;
    for (const ModifierKey &modifier : modifierKeys) {
        if (stroke->modifiers.contains(modifier.modifier))
            modifiers.append(modifier.virtualKeyCode);
    }
    if (!modifiers.isEmpty() && !pause(m_pauses.afterModifierKey))
        return false;
    if (!chord(modifiers, stroke->keyCode))
        return false;
    return modifiers.isEmpty() || pause(m_pauses.afterModifierKey);
}

bool TextInjector::chord(const QList<quint16> &modifiers, quint16 key)
{
    const Clock::time_point deadline = Clock::now() + m_pauses.heldModifiersLimit;
    for (;;) {
        // The keys-held question travels while the main thread checks for typing and the front
        // window, so its answer is waiting when the chord goes out.
        m_keyPoster.askKeysHeld();
        if (!mayGoOn())
            return false;
        switch (m_keyPoster.postChord(modifiers, key)) {
        case Platform::KeyPoster::ChordResult::sent:
        case Platform::KeyPoster::ChordResult::failed:  // a key missing from the keyboard is skipped
            return true;
        case Platform::KeyPoster::ChordResult::keysHeld:
            break;
        }
        if (Clock::now() >= deadline) {
            Log::write(QStringLiteral("expansion stopped — keys held"));
            return false;
        }
        if (!pause(m_pauses.fetchPoll))
            return false;
    }
}

bool TextInjector::moveCursorLeft(int count)
{
    for (int i = 0; i < count; ++i) {
        if (i % cursorMovesPerCheck == 0 && !mayGoOn())
            return false;
        tap(leftArrowKey);
        if (!pause(m_pauses.afterLeftArrow))
            return false;
    }
    return true;
}

TextInjector::Fetch TextInjector::waitForFetch(Clock::time_point deadline, const std::function<void(bool unfetched)> &then)
{
    Platform::ClipboardService &selection = m_writtenTo ? *m_writtenTo : m_clipboard;
    for (;;) {
        bool waiting = true;
        bool over = false;
        if (!onMainThread([&] {
                waiting = selection.ownsClipboard() && !selection.transientTextFetched();
                over = !waiting || Clock::now() >= deadline;
                if (over && then)
                    then(waiting);
            }))
            return Fetch::stopped;
        if (over)
            return waiting ? Fetch::notFetched : Fetch::fetched;
        if (!pause(m_pauses.fetchPoll))
            return Fetch::stopped;
    }
}

bool TextInjector::restoreClipboard(Clock::time_point pastedAt, double minimumDelay)
{
    if (m_written.isEmpty() || !m_writtenTo)
        return true;  // nothing was written, so there is nothing to take back
    Platform::ClipboardService &selection = *m_writtenTo;
    // Given back to the selection it was read from, never to the other one.
    const Platform::ClipboardSnapshot *saved = savedFrom(&selection);
    const Platform::ClipboardSnapshot snapshot = saved ? *saved : Platform::ClipboardSnapshot{};
    const QString &pasted = m_written;

    // Until it is done, quitting puts the snapshot back itself.
    {
        const std::lock_guard lock(m_lock);
        m_pendingRestore = PendingRestore{&selection, snapshot, pasted};
    }
    const auto done = [this] {
        const std::lock_guard lock(m_lock);
        m_pendingRestore.reset();
    };

    // NaN and out-of-range values from a hand-edited library land on the nearest bound.
    const double floorSeconds = double(m_pauses.minimumRestoreDelay.count()) / 1000;
    const double ceilingSeconds = double(m_pauses.maximumRestoreDelay.count()) / 1000;
    const double seconds =
        std::isnan(minimumDelay) ? floorSeconds : std::clamp(minimumDelay, floorSeconds, ceilingSeconds);
    if (!pauseUntil(pastedAt + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds))))
        return false;
    // Put back in the visit that finds the text fetched. One still unfetched stays while the target
    // is stopped: its paste key waits in its queue and would read whatever is there when it runs.
    const auto putBackNow = [&](bool unfetched) {
        if (!unfetched || !holdForStoppedTarget({&selection, snapshot, pasted}))
            putBack(selection, snapshot, pasted);
    };
    Fetch fetch = Fetch::fetched;
    if (m_lastPasteAt)
        fetch = waitForFetch(*m_lastPasteAt + m_pauses.fetchLimit, putBackNow);
    else if (!onMainThread([&] { putBackNow(false); }))
        fetch = Fetch::stopped;
    if (fetch == Fetch::stopped)
        return false;
    done();
    if (fetch == Fetch::notFetched) {
        // The target does not take this paste key, or was too busy to ask in time.
        Log::write(QStringLiteral("expansion failed — the text did not arrive"));
        return false;
    }
    return true;
}

const Platform::ClipboardSnapshot *TextInjector::savedFrom(const Platform::ClipboardService *selection) const
{
    for (const SavedSelection &saved : m_saved) {
        if (saved.selection == selection)
            return &saved.snapshot;
    }
    return nullptr;
}

Platform::ClipboardSnapshot TextInjector::userSnapshot(Platform::ClipboardService &selection)
{
    // Still the expansion there: the user's own contents are the ones waiting to go back.
    for (const LateRestore &late : std::as_const(m_lateRestores)) {
        if (late.restore.selection == &selection && selection.ownsClipboard())
            return late.restore.snapshot;
    }
    return selection.snapshot();
}

void TextInjector::writeTransientText(Platform::ClipboardService &selection, const QString &text)
{
    // This injection saved what the user had there (see userSnapshot) and gives it back itself;
    // a watch for an earlier paste must not give it back while this one waits to be fetched.
    m_lateRestores.removeIf([&](const LateRestore &late) { return late.restore.selection == &selection; });
    if (m_lateRestores.isEmpty() && m_lateRestoreWatch)
        m_lateRestoreWatch->stop();
    selection.writeTransientText(text);
}

bool TextInjector::holdForStoppedTarget(const PendingRestore &restore)
{
    if (!m_frontApplication.isStopped(m_target))
        return false;
    Log::write(QStringLiteral("the target is stopped — the clipboard comes back once it ran again"));
    m_lateRestores.append({restore, m_target, std::nullopt});
    if (!m_lateRestoreWatch) {
        m_lateRestoreWatch = new QTimer(this);
        m_lateRestoreWatch->setInterval(lateRestorePoll);
        connect(m_lateRestoreWatch, &QTimer::timeout, this, &TextInjector::checkLateRestore);
    }
    m_lateRestoreWatch->start();
    return true;
}

void TextInjector::checkLateRestore()
{
    const Clock::time_point now = Clock::now();
    for (qsizetype i = 0; i < m_lateRestores.size();) {
        LateRestore &late = m_lateRestores[i];
        Platform::ClipboardService &selection = *late.restore.selection;
        bool over = false;
        if (!selection.ownsClipboard()) {
            over = true;  // the user or another program put something there: theirs now
        } else if (selection.transientTextFetched()) {
            // Running again, the target pasted the expansion: the user's clipboard can go back.
            putBack(selection, late.restore.snapshot, late.restore.pasted);
            Log::write(QStringLiteral("the stopped target fetched the text once it ran again"));
            over = true;
        } else if (m_frontApplication.isStopped(late.target)) {
            late.runningSince.reset();
        } else if (!late.runningSince) {
            late.runningSince = now;
        } else if (now - *late.runningSince >= m_pauses.fetchLimit) {
            // It ran for as long as a paste may take and did not ask: it does not take this key.
            putBack(selection, late.restore.snapshot, late.restore.pasted);
            over = true;
        }
        if (over)
            m_lateRestores.removeAt(i);
        else
            ++i;
    }
    if (m_lateRestores.isEmpty())
        m_lateRestoreWatch->stop();
}

void TextInjector::putBack(Platform::ClipboardService &selection, const Platform::ClipboardSnapshot &snapshot,
                           const QString &pasted)
{
    // Anything else there, even the same text copied by the user, is the user's now. Whether it
    // is still ours is known here; what it holds takes a question to the server.
    if (!selection.ownsClipboard())
        return;
    const std::optional<QString> current = selection.text();
    if (!current || !Text::canonicallyEqual(*current, pasted))
        return;
    // What a password manager marked secret is not handed out a second time: the selection is
    // left empty instead.
    selection.restore(snapshot.isSecret() ? Platform::ClipboardSnapshot{} : snapshot);
}

bool TextInjector::tap(quint16 virtualKeyCode)
{
    if (!m_keyPoster.postKey(virtualKeyCode, true))
        return false;
    m_keyPoster.postKey(virtualKeyCode, false);
    return true;
}

bool TextInjector::pause(milliseconds duration)
{
    return pauseUntil(Clock::now() + duration);
}

bool TextInjector::pauseUntil(Clock::time_point when)
{
    std::unique_lock lock(m_lock);
    return !m_wake.wait_until(lock, when, [this] { return m_stopping; });
}

bool TextInjector::onMainThread(const std::function<void()> &work)
{
    if (QThread::currentThread() == thread()) {
        work();
        return true;
    }
    auto call = std::make_shared<MainThreadCall>();
    QMetaObject::invokeMethod(
        this,
        [this, call, &work] {
            // A call the queue gave up on (the injector shutting down) finds `work` gone.
            {
                const std::lock_guard lock(m_lock);
                if (call->abandoned)
                    return;
            }
            work();
            {
                const std::lock_guard lock(m_lock);
                call->done = true;
            }
            m_wake.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(m_lock);
    m_wake.wait(lock, [&] { return call->done || m_stopping; });
    call->abandoned = !call->done;
    return call->done;
}

std::optional<FrontApplication> TextInjector::frontApplication()
{
    FrontApplication front;
    if (!onMainThread([&] { front = m_frontApplication.frontApplication(); }))
        return std::nullopt;
    return front;
}
