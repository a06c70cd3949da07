#include "Expansion/ExpansionEngine.h"

#include "Expansion/ApplicationExclusion.h"
#include "Matching/BufferMatchDecision.h"
#include "Matching/InputClock.h"
#include "Keys/KeyClassifier.h"
#include "Logging/Log.h"
#include "Platform/Backend.h"
#include "Store/Store.h"
#include "Support/SystemLog.h"
#include "Text/BackspaceCount.h"
#include "Text/Text.h"
#include "Expansion/TextInjector.h"

#include <unicode/uchar.h>

#include <algorithm>

using Platform::FrontApplication;
using Platform::KeyEvent;
using Platform::PointerEvent;

namespace {

// Escape stops a running injection, and is not passed on when the keyboards are held.
constexpr int escapeKey = 53;

// Zero-width spaces, joiners and variation selectors change no visible character: typed alone
// they must neither grow the buffer nor break a trigger in two.
bool holdsDefaultIgnorable(const QString &text)
{
    // The first of them is U+00AD SOFT HYPHEN: what most keys type needs no property look-up.
    constexpr char32_t firstIgnorable = 0xAD;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t codePoint = text.at(i).unicode();
        if (codePoint < firstIgnorable)
            continue;
        if (QChar::isHighSurrogate(codePoint) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        if (u_hasBinaryProperty(UChar32(codePoint), UCHAR_DEFAULT_IGNORABLE_CODE_POINT))
            return true;
    }
    return false;
}

// Every code unit ASCII and none a CR (which joins a following LF): then each unit is a character
// of its own.
bool isOneUnitPerCharacter(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80 && c != u'\r'; });
}

std::optional<QString> windowClassOf(const FrontApplication &application)
{
    if (!application.isValid() || application.windowClass.isEmpty())
        return std::nullopt;
    return application.windowClass;
}

} // namespace

ExpansionEngine::ExpansionEngine(Store &store, LocalizationManager &loc, Platform::Backend &backend,
                                 TextInjector &injector, FillInPresenter presentFillIn, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_loc(loc)
    , m_backend(backend)
    , m_injector(injector)
    , m_presentFillIn(std::move(presentFillIn))
    , m_inputClock(std::make_shared<InputClock>())
    , m_interruptClock(std::make_shared<InputClock>())
    , m_frontWindowClass(windowClassOf(backend.frontApplication().frontApplication()))
{
    Platform::InputEventSource &events = backend.eventSource();
    connect(&events, &Platform::InputEventSource::keyPressed, this, &ExpansionEngine::handleKeyPress);
    connect(&events, &Platform::InputEventSource::pointerPressed, this, &ExpansionEngine::handlePointerPress);
    connect(&backend.keyboardGrab(), &Platform::KeyboardGrab::keyHeld, this, &ExpansionEngine::handleHeldKey);
    connect(&backend.frontApplication(), &Platform::FrontApplicationService::frontApplicationChanged, this,
            &ExpansionEngine::handleFrontApplicationChange);
    // Pausing expansion also stops the one being typed and those waiting for it.
    connect(&store, &Store::settingsChanged, this,
            [this, enabled = store.settings().expansionEnabled](const AppSettings &settings) mutable {
                if (enabled && !settings.expansionEnabled)
                    m_injector.stopAll();
                enabled = settings.expansionEnabled;
            });
}

ExpansionEngine::~ExpansionEngine()
{
    stop();
}

void ExpansionEngine::startIfPossible()
{
    if (m_running || !m_backend.inputAccess().isAvailable())
        return;
    if (!m_backend.eventSource().start()) {
        SystemLog::write(QStringLiteral("Ortix: failed to create event tap"));
        return;
    }
    m_running = true;
    Q_EMIT runningChanged(true);
    Log::write(QStringLiteral("engine started"));
}

void ExpansionEngine::stop()
{
    if (!m_running)
        return;
    m_backend.eventSource().stop();
    m_running = false;
    Q_EMIT runningChanged(false);
}

void ExpansionEngine::handlePointerPress(const PointerEvent &event)
{
    if (!m_running)
        return;
    m_inputClock->mark(event.time);
    m_interruptClock->mark(event.time);
    m_lastServerTime = event.serverTime;
    m_buffer.clear();
    m_pendingUndo.reset();
}

void ExpansionEngine::handleHeldKey(const KeyEvent &event)
{
    if (!m_running || event.isModifierKey)
        return;
    // Typed after the trigger, so no undo offer; and the buffer would not match what the window
    // shows once these keys are in.
    m_inputClock->mark(event.time);
    m_lastServerTime = event.serverTime;
    if (event.virtualKeyCode == escapeKey)
        m_interruptClock->mark(event.time);
    m_buffer.clear();
    m_pendingUndo.reset();
}

void ExpansionEngine::handleKeyPress(const KeyEvent &event)
{
    // Our own keys are not the user's typing, and a modifier pressed alone is no input yet: it
    // neither delays an expansion nor takes the undo offer (Shift-Backspace still undoes).
    if (!m_running || event.isOwnEvent || event.isModifierKey)
        return;

    m_inputClock->mark(event.time);
    m_interruptClock->mark(event.time);
    m_lastServerTime = event.serverTime;

    // Raw input has no repeats of its own: a key held down past the repeat delay types again and
    // again in the application, which the buffer cannot follow.
    if (event.isAutoRepeat) {
        m_pendingUndo.reset();
        m_buffer.clear();
        return;
    }

    const KeyAction action = KeyClassifier::action(event.virtualKeyCode);
    if (m_pendingUndo) {
        const PendingUndo pending = *m_pendingUndo;
        m_pendingUndo.reset();
        if (!event.holdsNonShiftModifier() && m_store.settings().undoWithBackspace
            && action == KeyAction::deleteLast) {
            m_buffer.clear();
            performUndo(pending);
            return;
        }
    }

    const AppSettings &settings = m_store.settings();
    if ((m_activePanel && m_activePanel->isVisible()) || !settings.expansionEnabled
        || ApplicationExclusion::excludes(settings, m_frontWindowClass) || event.isShortcutChord()) {
        m_buffer.clear();
        return;
    }

    switch (action) {
    case KeyAction::deleteLast:
        if (!m_buffer.isEmpty())
            m_buffer.truncate(Text::tailBoundaries(m_buffer, 1).constFirst());
        return;
    case KeyAction::clearBuffer:
        m_buffer.clear();
        return;
    case KeyAction::literal:
        // Dead keys and unfinished compose sequences type nothing yet and leave the buffer alone.
        if (!event.text.isEmpty() && !holdsDefaultIgnorable(event.text))
            appendAndMatch(event.text, event.time);
        return;
    }
}

void ExpansionEngine::handleFrontApplicationChange(const FrontApplication &application)
{
    m_frontWindowClass = windowClassOf(application);
    m_buffer.clear();
    m_pendingUndo.reset();
}

void ExpansionEngine::appendAndMatch(const QString &text, double typedAt)
{
    m_buffer.append(text);
    // No more characters than code units: a buffer of maxBuffer units needs no trimming, and one of
    // plain ASCII is trimmed by units, without walking its characters after every key.
    if (m_buffer.size() > maxBuffer) {
        if (isOneUnitPerCharacter(m_buffer)) {
            m_buffer.remove(0, m_buffer.size() - maxBuffer);
        } else {
            const QList<qsizetype> tail = Text::tailBoundaries(m_buffer, maxBuffer + 1);
            if (tail.size() - 1 > maxBuffer)
                m_buffer.remove(0, tail.at(1));
        }
    }

    const std::optional<Store::Matcher::Match> match = m_store.matcher().match(m_buffer);
    if (!match)
        return;
    const BufferMatchDecision decision(*match);
    // The trigger is typed text and stays out of the log.
    Log::write(QStringLiteral("matched a trigger"));
    m_buffer.clear();
    // Armed at the time of the key that completed the trigger, not at the time it is handled: when
    // the main thread lags behind, keys typed after the trigger may already wait in the queue
    // stamped earlier than "now", and they must still cancel the expansion (otherwise it erases
    // the wrong characters).
    const InputQuiescenceGuard quiescence{typedAt};

    // Never inside the listener: rendering, the panel and the injector's pauses take their time.
    QMetaObject::invokeMethod(
        this,
        [this, decision, quiescence] {
            const FrontApplication front = m_backend.frontApplication().frontApplication();
            // Counted as the target deletes: a character of several code points takes several
            // presses in most toolkits.
            const int backspaces =
                BackspaceCount::of(decision.match.typed + decision.terminator, front.backspaceUnit);
            expand(decision.match.snippet, backspaces, decision.terminator, decision.match.typed, false,
                   front.isValid() ? std::optional(front) : std::nullopt, quiescence);
        },
        Qt::QueuedConnection);
}
