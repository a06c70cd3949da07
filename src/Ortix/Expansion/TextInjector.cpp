#include "Expansion/TextInjector.h"

#include "Keys/KeyStroke.h"
#include "App/Log.h"
#include "Platform/ClipboardService.h"
#include "Platform/FrontApplicationService.h"
#include "Platform/KeyPoster.h"
#include "Support/SerialQueue.h"
#include "Expansion/SystemSound.h"
#include "Text/Text.h"
#include "Keys/VirtualKeyTable.h"

#include <QThread>

#include <algorithm>
#include <cmath>

using Platform::FrontApplication;
using Clock = std::chrono::steady_clock;

namespace {

// BackSpace, not Delete: in X11 text widgets Delete erases the character after the cursor, and the
// trigger was typed before it.
constexpr quint16 eraseKey = 51;
constexpr quint16 vKey = 9;
constexpr quint16 leftArrowKey = 123;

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
}

TextInjector::~TextInjector()
{
    {
        const std::lock_guard lock(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    // Joins the queue: whatever runs or is still queued sees m_stopping at its next step and ends
    // there. Calls it posted to the main thread are never run: they die with this object.
    m_queue.reset();
}

void TextInjector::expand(Request request)
{
    m_queue->async([this, request = std::move(request)] { inject(request); });
}

bool TextInjector::inject(const Request &request)
{
    m_lastPasteAt.reset();
    if (!pause(m_pauses.start))
        return false;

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

    const std::optional<FrontApplication> front = frontApplication();
    if (!front)
        return false;
    if (request.expectedTarget && !isSameApplication(*request.expectedTarget, *front)) {
        Log::write(QStringLiteral("expansion cancelled — focus left the original app during settle"));
        return false;
    }
    const bool terminal = Platform::FrontApplicationService::isTerminal(*front);

    // A modifier the user still holds from typing the trigger would turn every synthetic key into
    // a shortcut (Control-BackSpace erases a word, Alt-V opens a menu).
    if (!m_keyPoster.waitForModifiersReleased(m_pauses.heldModifiersLimit)) {
        Log::write(QStringLiteral("expansion cancelled — modifier keys held"));
        return false;
    }

    if (!erase(request.backspaces) || !pause(m_pauses.afterErasing))
        return false;

    Platform::ClipboardSnapshot snapshot;
    if (!onMainThread([&] { snapshot = m_clipboard.snapshot(); }))
        return false;
    const Clock::time_point pastedAt = Clock::now();
    QString pasted;

    if (request.segments) {
        const QList<RenderSegment> &segments = *request.segments;
        for (const RenderSegment &segment : segments) {
            if (const auto *key = segment.as<RenderSegment::Key>()) {
                if (!press(key->key) || !pause(m_pauses.afterKeySegment))
                    return false;
            } else if (const auto *run = segment.as<RenderSegment::Text>(); run && !run->text.isEmpty()) {
                if (!paste(run->text, terminal))
                    return false;
                pasted = run->text;
                if (!pause(m_pauses.afterTextSegment))
                    return false;
            }
        }
        // After a key at the end the cursor is wherever that key put it.
        if (!segments.isEmpty() && !segments.last().is<RenderSegment::Key>() && request.cursorOffsetFromEnd > 0
            && !moveCursorLeft(request.cursorOffsetFromEnd))
            return false;
        restoreClipboard(snapshot, pasted, pastedAt, request.restoreClipboardAfter);
        Log::write(QStringLiteral("inject done (%1 steps)").arg(segments.size()));
    } else {
        if (!request.text.isEmpty()) {
            if (!paste(request.text, terminal))
                return false;
            pasted = request.text;
        }
        if (request.cursorOffsetFromEnd > 0
            && (!pause(m_pauses.beforeCursorMoves) || !moveCursorLeft(request.cursorOffsetFromEnd)))
            return false;
        for (const QString &key : request.trailingKeys) {
            if (!pause(m_pauses.beforeTrailingKey) || !press(key))
                return false;
        }
        restoreClipboard(snapshot, pasted, pastedAt, request.restoreClipboardAfter);
        // The number of characters pasted is left out: it would tell the length of the snippet.
        Log::write(QStringLiteral("inject done (pasted text)"));
    }

    if (request.playSound && m_playSound)
        QMetaObject::invokeMethod(this, [this] { m_playSound(); }, Qt::QueuedConnection);
    if (request.completion)
        QMetaObject::invokeMethod(this, request.completion, Qt::QueuedConnection);
    return true;
}

bool TextInjector::erase(int count)
{
    for (int i = 0; i < count; ++i) {
        tap(eraseKey);
        if (!pause(m_pauses.afterDelete))
            return false;
    }
    return true;
}

bool TextInjector::paste(const QString &text, bool terminal)
{
    // The text of an earlier segment must be in the target before the next one replaces it.
    if (m_lastPasteAt && !waitForFetch(*m_lastPasteAt + m_pauses.fetchLimit))
        return false;
    if (!onMainThread([&] { m_clipboard.writeTransientText(text); }) || !pause(m_pauses.afterClipboardWrite))
        return false;

    // Terminal emulators read Control-V as a control character and paste with Control-Shift-V.
    QList<quint16> chord{VirtualKeyTable::control};
    if (terminal)
        chord.append(VirtualKeyTable::shift);
    QList<quint16> held;
    for (const quint16 modifier : chord) {
        if (m_keyPoster.postKey(modifier, true))
            held.prepend(modifier);
        if (!pause(m_pauses.aroundPasteKey))
            return false;
    }
    tap(vKey);
    m_lastPasteAt = Clock::now();
    const bool finished = pause(m_pauses.aroundPasteKey);
    for (const quint16 modifier : held)
        m_keyPoster.postKey(modifier, false);
    return finished;
}

bool TextInjector::press(const QString &keyText)
{
    const std::optional<KeyStroke> stroke = KeyStroke::parse(keyText);
    if (!stroke) {
        // The key text is part of the snippet and stays out of the log.
        Log::write(QStringLiteral("unknown key skipped"));
        return true;
    }
    QList<quint16> held;
    bool finished = true;
    for (const ModifierKey &modifier : modifierKeys) {
        if (!stroke->modifiers.contains(modifier.modifier))
            continue;
        if (m_keyPoster.postKey(modifier.virtualKeyCode, true))
            held.prepend(modifier.virtualKeyCode);
        finished = pause(m_pauses.afterModifierKey);
        if (!finished)
            break;
    }
    if (finished)
        tap(stroke->keyCode);
    // Modifiers that went down always come up, also when the injector is shutting down: a
    // synthetic Control left down would stay held for the whole session.
    for (const quint16 modifier : held) {
        m_keyPoster.postKey(modifier, false);
        if (finished)
            finished = pause(m_pauses.afterModifierKey);
    }
    return finished;
}

bool TextInjector::moveCursorLeft(int count)
{
    for (int i = 0; i < count; ++i) {
        tap(leftArrowKey);
        if (!pause(m_pauses.afterLeftArrow))
            return false;
    }
    return true;
}

bool TextInjector::waitForFetch(Clock::time_point deadline)
{
    for (;;) {
        bool waiting = false;
        if (!onMainThread([&] { waiting = m_clipboard.ownsClipboard() && !m_clipboard.transientTextFetched(); }))
            return false;
        if (!waiting || Clock::now() >= deadline)
            return true;
        if (!pause(m_pauses.fetchPoll))
            return false;
    }
}

void TextInjector::restoreClipboard(const Platform::ClipboardSnapshot &snapshot, const QString &pasted,
                                    Clock::time_point pastedAt, double minimumDelay)
{
    if (pasted.isEmpty())
        return;  // nothing was written, so there is nothing to take back

    // NaN and out-of-range values from a hand-edited library land on the nearest bound.
    const double floorSeconds = double(m_pauses.minimumRestoreDelay.count()) / 1000;
    const double ceilingSeconds = double(m_pauses.maximumRestoreDelay.count()) / 1000;
    const double seconds =
        std::isnan(minimumDelay) ? floorSeconds : std::clamp(minimumDelay, floorSeconds, ceilingSeconds);
    if (!pauseUntil(pastedAt + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds))))
        return;
    if (m_lastPasteAt && !waitForFetch(*m_lastPasteAt + m_pauses.fetchLimit))
        return;

    onMainThread([&] {
        const std::optional<QString> current = m_clipboard.text();
        // Anything else there, even the same text copied by the user, is the user's now.
        if (!m_clipboard.ownsClipboard() || !current || !Text::canonicallyEqual(*current, pasted))
            return;
        // What a password manager marked secret is not handed out a second time: the clipboard is
        // left empty instead.
        m_clipboard.restore(snapshot.isSecret() ? Platform::ClipboardSnapshot{} : snapshot);
    });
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
            // The queue waits for this call until the injector is destroyed, and a destroyed
            // injector never runs it, so `work` is still alive here.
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
    return call->done;
}

std::optional<FrontApplication> TextInjector::frontApplication()
{
    FrontApplication front;
    if (!onMainThread([&] { front = m_frontApplication.frontApplication(); }))
        return std::nullopt;
    return front;
}
