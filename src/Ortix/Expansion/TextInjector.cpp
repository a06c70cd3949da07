#include "Expansion/TextInjector.h"

#include "Expansion/SystemSound.h"
#include "Logging/Log.h"
#include "Platform/ClipboardService.h"
#include "Platform/FrontApplicationService.h"
#include "Platform/KeyPoster.h"
#include "Support/SerialQueue.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <sys/prctl.h>

using InjectionPlan::Step;
using Platform::FrontApplication;

namespace {

// The same application: the same process when the window told its process, else the same window.
bool isSameApplication(const FrontApplication &expected, const FrontApplication &front)
{
    if (!front.isValid())
        return false;
    if (expected.pid)
        return front.pid == expected.pid;
    return front.windowId == expected.windowId;
}

} // namespace

TextInjector::TextInjector(Platform::KeyPoster &keyPoster, Platform::ClipboardService &clipboard,
                           Platform::FrontApplicationService &frontApplication, Platform::WindowPing &windowPing,
                           QObject *parent)
    : TextInjector(keyPoster, clipboard, frontApplication, windowPing, Pauses{},
                   [] { SystemSound::play(SystemSound::expansionEvent); }, nullptr, parent)
{
}

TextInjector::TextInjector(Platform::KeyPoster &keyPoster, Platform::ClipboardService &clipboard,
                           Platform::FrontApplicationService &frontApplication, Platform::WindowPing &windowPing,
                           const Pauses &pauses,
                           SoundPlayer playSound, std::unique_ptr<PaceClock> clock, QObject *parent)
    : QObject(parent)
    , m_keyPoster(keyPoster)
    , m_frontApplication(frontApplication)
    , m_pauses(pauses)
    , m_playSound(std::move(playSound))
    , m_pacer(std::move(clock))
    , m_custody(clipboard, frontApplication, windowPing, pauses.fetchLimit, pauses.fetchPoll)
    , m_hold(keyPoster)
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
    m_pacer.shutDown();
    // Joins the queue: whatever runs or is still queued finds the pacer shut down at its next step
    // and ends there. Calls it posted to the main thread are never run: they die with the pacer.
    m_queue.reset();
    // The keys the user typed while the keyboards were held still go in, and the user's clipboard
    // comes back.
    m_hold.letGoAtQuit();
    m_custody.giveBackAtQuit();
}

void TextInjector::expand(Request request)
{
    if (!m_queue)
        return;  // shut down: the program is quitting
    const quint64 generation = m_pacer.stops();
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
    m_pacer.stop();
}

bool TextInjector::inject(const Request &request)
{
    m_lastPasteAt.reset();
    m_wrote = false;
    m_target = {};
    if (!m_pacer.pause(m_pauses.start))
        return false;
    if (m_pacer.stops() != m_requestGeneration)
        return false;  // paused before it began

    // The engine read the application when it matched, a moment ago: the checks ask only whether
    // its window is still the active one, the first of them before anything goes out.
    if (request.expectedTarget)
        m_target = *request.expectedTarget;

    if (request.quiescence) {
        if (!m_pacer.pause(m_pauses.beforeQuiescenceCheck))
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

    const bool done = runPlan(request);
    letGo();
    return done;
}

void TextInjector::finished(const Request &request)
{
    if (request.playSound && m_playSound)
        m_playSound();
    if (request.completion)
        request.completion();
}

bool TextInjector::holdKeyboards(const Request &request, const std::function<void()> &whenHeld)
{
    if (!request.keyboardGrab)
        return true;
    const PaceClock::TimePoint deadline = m_pacer.clock().now() + m_pauses.heldModifiersLimit;
    const auto lookAgain = [&] {
        if (m_pacer.clock().now() < deadline)
            return m_pacer.pause(m_pauses.fetchPoll);
        Log::write(QStringLiteral("expansion cancelled — keys held"));
        return false;
    };
    return m_hold.hold(*request.keyboardGrab, request.interrupted, visitor(), lookAgain, whenHeld);
}

bool TextInjector::runPlan(const Request &request)
{
    QList<Step> plan;
    bool settled = false;
    bool goOn = false;
    const auto settle = [&] {
        settled = true;
        m_custody.begin();
        if (!(goOn = check(true)))
            return;
        plan = InjectionPlan::make(request, m_pasteKey.asksBeforeControlCharacters);
        if (plan.size() > 1 && plan.at(1).writtenAhead) {
            m_custody.write(m_custody.selectionFor(m_pasteKey), plan.at(1).text);
            m_wrote = true;
            m_writtenAheadAt = m_pacer.clock().now();
        }
    };
    // Made in the visit that takes the hold when there is one: nothing comes between the two.
    if (!holdKeyboards(request, settle) || (!settled && !m_pacer.onMainThread(settle)) || !goOn)
        return false;

    // The clipboard comes back its delay after the erase, or after the stop when that came first;
    // stopped halfway, it still comes back, once the target has what was pasted.
    std::optional<PaceClock::TimePoint> erasedAt;
    const auto stopped = [&] {
        letGo();
        restoreClipboard(erasedAt.value_or(m_pacer.clock().now()), request.restoreClipboardAfter);
        return false;
    };
    for (const Step &step : std::as_const(plan)) {
        if (!m_pacer.pause(m_pauses[step.before]) || !runStep(step) || !m_pacer.pause(m_pauses[step.after]))
            return stopped();
        if (step.kind == Step::Kind::erase)
            erasedAt = m_pacer.clock().now();
    }
    letGo();
    // The sound and the completion come in the visit that gives the clipboard back, the last one.
    bool done = false;
    const auto finish = [&] {
        done = true;
        if (request.segments)
            Log::write(QStringLiteral("inject done (%1 steps)").arg(request.segments->size()));
        else  // The number of characters pasted is left out: it would tell the length of the snippet.
            Log::write(QStringLiteral("inject done (pasted text)"));
        finished(request);
    };
    if (!restoreClipboard(erasedAt.value_or(m_pacer.clock().now()), request.restoreClipboardAfter, finish))
        return false;
    return done || m_pacer.onMainThread(finish);
}

bool TextInjector::runStep(const Step &step)
{
    switch (step.kind) {
    case Step::Kind::erase:
        return erase(step.count);
    case Step::Kind::paste:
        return paste(step);
    case Step::Kind::keyStroke:
    case Step::Kind::runKey:
        // The target inserts a paste when the answer to its request arrives: a key sent before
        // the text was fetched would go in ahead of it.
        if (m_lastPasteAt && (waitForFetch() != Fetch::fetched || !m_pacer.pause(m_pauses.aroundPasteKey)))
            return false;
        return step.kind == Step::Kind::keyStroke ? pressKey(step) : chord({}, step.key);
    case Step::Kind::moveLeft:
        return moveCursorLeft(step.count);
    case Step::Kind::unknownKey:
        // The key text is part of the snippet and stays out of the log.
        Log::write(QStringLiteral("unknown key skipped"));
        return true;
    }
    return false;
}

void TextInjector::letGo()
{
    if (!m_hold.isHeld())
        return;
    // The hold's first visit is the one that finds the text fetched. One it never fetched is not
    // waited for again: the user's keys still go in.
    bool waited = !m_lastPasteAt;
    const KeyboardHold::Visit visit = [&](const std::function<void()> &work) {
        if (std::exchange(waited, true))
            return m_pacer.onMainThread(work);
        bool stalled = false;
        bool done = false;
        if (waitForFetch([&](bool) { if (!stalled) { work(); done = true; } }, &stalled) == Fetch::stopped)
            return false;  // quitting: shutDown() lets go
        // A target that ran again works through its backlog and may insert the text some time
        // after it fetched it (GTK does): it gets the pause a text gets before the next step.
        return done || (m_pacer.pause(m_pauses.afterTextSegment) && m_pacer.onMainThread(work));
    };
    m_hold.letGo(visit);
}

bool TextInjector::check(bool settling)
{
    if (m_pacer.isShuttingDown())
        return false;
    if (m_pacer.stops() != m_requestGeneration) {
        Log::write(QStringLiteral("expansion stopped — expansion paused"));
        return false;
    }
    if (m_hold.isLost()) {
        Log::write(QStringLiteral("expansion stopped — the keyboards were let go"));
        return false;
    }
    const Request &request = *m_request;
    bool typed = false;
    const auto checkInput = [&] { typed = request.interrupted && request.interrupted(); };
    FrontApplication front;
    // The front window's questions go out with the round trip that catches up on input, so both
    // checks cost the display server one; while the target found before stays active, its
    // application is not read again.
    if (!request.expectedTarget && !settling)
        checkInput();
    else
        front = m_frontApplication.frontApplicationAgain(m_target, checkInput);
    if (settling) {
        m_pasteKey = PasteKey::forApplication(front);
        m_target = front;
    }
    if (typed) {
        Log::write(QStringLiteral("expansion stopped — user input during the injection"));
        return false;
    }
    if (request.expectedTarget && !isSameApplication(*request.expectedTarget, front)) {
        Log::write(settling ? QStringLiteral("expansion cancelled — focus left the original app during settle")
                            : QStringLiteral("expansion stopped — focus left the original app"));
        return false;
    }
    if (request.keyboardGrab)
        request.keyboardGrab->noteProgress();
    return true;
}

bool TextInjector::mayGoOn(const std::function<void()> &first)
{
    bool goOn = false;
    return m_pacer.onMainThread([&] {
        if (first)
            first();
        goOn = check(false);
    }) && goOn;
}

bool TextInjector::chord(const QList<quint16> &modifiers, quint16 key, const std::function<void()> &first)
{
    const PaceClock::TimePoint deadline = m_pacer.clock().now() + m_pauses.heldModifiersLimit;
    for (;;) {
        // The keys-held question travels while the main thread checks for typing and the front
        // window, so its answer is waiting when the chord goes out.
        m_keyPoster.askKeysHeld();
        if (!mayGoOn(first))
            return false;
        switch (m_keyPoster.postChord(modifiers, key)) {
        case Platform::KeyPoster::ChordResult::sent:
        case Platform::KeyPoster::ChordResult::failed:  // a key missing from the keyboard is skipped
            return true;
        case Platform::KeyPoster::ChordResult::keysHeld:
            break;
        }
        if (m_pacer.clock().now() >= deadline) {
            Log::write(QStringLiteral("expansion stopped — keys held"));
            return false;
        }
        if (!m_pacer.pause(m_pauses.fetchPoll))
            return false;
    }
}

bool TextInjector::erase(int count)
{
    // Each BackSpace on its own: a key the user typed in between would be the next one erased.
    // Sent only while no key is down, so a key pressed just after the check is seen at the next
    // one instead of being erased. Each check catches up on what the display sent, so while the
    // keyboards are held the main thread reads only then until the last one: the BackSpaces' own
    // events do not wake it in between (the hold's end reads as they come again, however it ends).
    Platform::KeyboardGrab *grab = m_hold.isHeld() ? m_request->keyboardGrab : nullptr;
    for (int i = 0; i < count; ++i) {
        const auto readLazily = [grab, more = i + 1 < count] {
            if (grab)
                grab->readOnlyWhenAsked(more);
        };
        if (!chord({}, InjectionPlan::eraseKey, readLazily) || !m_pacer.pause(m_pauses.afterDelete))
            return false;
    }
    return true;
}

bool TextInjector::paste(const Step &step)
{
    // Written in the first check: the chord's own check is the step's.
    if (step.writtenAhead)
        return m_pacer.pauseUntil(m_writtenAheadAt + m_pauses.afterClipboardWrite) && pressPasteKey();
    // The text of the paste before must be in the target before this one replaces it; the visit
    // that finds it there checks and writes.
    bool written = false;
    const Fetch fetch = waitForFetch([&](bool unfetched) {
        if (unfetched || !check(false))
            return;  // an unfetched one is said once the selection is put back
        m_custody.write(m_custody.selectionFor(m_pasteKey), step.text);
        written = true;
    });
    if (fetch != Fetch::fetched || !written)
        return false;
    m_wrote = true;
    return m_pacer.pause(m_pauses.afterClipboardWrite) && pressPasteKey();
}

bool TextInjector::pressPasteKey()
{
    if (!m_pacer.pause(m_pauses.aroundPasteKey) || !chord(m_pasteKey.modifiers, m_pasteKey.key))
        return false;
    m_lastPasteAt = m_pacer.clock().now();
    return m_pacer.pause(m_pauses.aroundPasteKey);
}

bool TextInjector::pressKey(const Step &step)
{
    std::function<void()> save;
    if (step.savesClipboard)
        save = [this] { m_custody.save(m_custody.clipboard()); };
    const bool modifiers = !step.modifiers.isEmpty();
    if (modifiers && !m_pacer.pause(m_pauses.afterModifierKey))
        return false;
    if (!chord(step.modifiers, step.key, save))
        return false;
    return !modifiers || m_pacer.pause(m_pauses.afterModifierKey);
}

bool TextInjector::moveCursorLeft(int count)
{
    for (int i = 0; i < count; ++i) {
        if (i % cursorMovesPerCheck == 0 && !mayGoOn())
            return false;
        tap(InjectionPlan::leftArrowKey);
        if (!m_pacer.pause(m_pauses.afterLeftArrow))
            return false;
    }
    return true;
}

bool TextInjector::tap(quint16 virtualKeyCode)
{
    if (!m_keyPoster.postKey(virtualKeyCode, true))
        return false;
    m_keyPoster.postKey(virtualKeyCode, false);
    return true;
}

TextInjector::Fetch TextInjector::waitForFetch(const std::function<void(bool unfetched)> &then, bool *stalled)
{
    if (!m_lastPasteAt)
        return m_pacer.onMainThread([&] { if (then) then(false); }) ? Fetch::fetched : Fetch::stopped;
    const PaceClock::TimePoint deadline = *m_lastPasteAt + m_pauses.fetchLimit;
    const PaceClock::TimePoint stallDeadline = *m_lastPasteAt + m_pauses.stalledTargetLimit;
    for (;;) {
        const PaceClock::TimePoint now = m_pacer.clock().now();
        bool over = now >= deadline;
        bool waiting = true;
        if (!m_pacer.onMainThread([&] {
                waiting = m_custody.awaitsFetch();
                if (waiting) {
                    m_custody.askTarget(m_target);
                    // Its paste key still waits in its queue, and so would the keys typed meanwhile:
                    // let go now, they would go in ahead of the text.
                    if (over && stalled && now < stallDeadline && m_custody.mayStillFetch(m_target)
                        && !(m_request->interrupted && m_request->interrupted())) {
                        over = false;
                        if (!std::exchange(*stalled, true))
                            Log::write(QStringLiteral("the target is stopped, busy or cannot be asked — the keyboards stay held until it fetched the text"));
                    }
                    // Waiting for the target is not standing still: the hold stays.
                    if (!over && m_request->keyboardGrab)
                        m_request->keyboardGrab->noteProgress();
                }
                if ((!waiting || over) && then)
                    then(waiting);
            }))
            return Fetch::stopped;
        if (!waiting)
            return Fetch::fetched;
        if (over)
            return Fetch::notFetched;
        if (!m_pacer.pause(m_pauses.fetchPoll))
            return Fetch::stopped;
    }
}

bool TextInjector::restoreClipboard(PaceClock::TimePoint pastedAt, double minimumDelay,
                                    const std::function<void()> &then)
{
    if (!m_wrote)
        return true;  // nothing was written, so there is nothing to take back
    // NaN and out-of-range values from a hand-edited library land on the nearest bound.
    const double floorSeconds = double(m_pauses.minimumRestoreDelay.count()) / 1000;
    const double ceilingSeconds = double(m_pauses.maximumRestoreDelay.count()) / 1000;
    const double seconds =
        std::isnan(minimumDelay) ? floorSeconds : std::clamp(minimumDelay, floorSeconds, ceilingSeconds);
    if (!m_pacer.pauseUntil(pastedAt + std::chrono::duration_cast<PaceClock::TimePoint::duration>(std::chrono::duration<double>(seconds))))
        return false;  // quitting: shutDown() gives it back
    // Given back in the visit that finds the text fetched; one still unfetched at the limit stays
    // while the target is stopped (see SelectionCustody).
    switch (waitForFetch([&](bool unfetched) {
        m_custody.giveBack(unfetched, m_target);
        if (!unfetched && then)
            then();
    })) {
    case Fetch::fetched:
        return true;
    case Fetch::notFetched:
        // The target does not take this paste key, or was too busy to ask in time.
        Log::write(QStringLiteral("expansion failed — the text did not arrive"));
        return false;
    case Fetch::stopped:
        break;
    }
    return false;
}

KeyboardHold::Visit TextInjector::visitor()
{
    return [this](const std::function<void()> &work) { return m_pacer.onMainThread(work); };
}
