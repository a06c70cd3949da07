#include "Expansion/ExpansionEngine.h"

#include "Desktop/KeyboardReturn.h"

#include "Matching/CaseAdapter.h"
#include "Matching/InputClock.h"
#include "Logging/Log.h"
#include "Platform/Backend.h"
#include "Store/Store.h"
#include "Text/Text.h"
#include "Expansion/TextInjector.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <QTimer>

using Platform::FrontApplication;

void ExpansionEngine::expandFromSearch(const Snippet &snippet, const std::optional<FrontApplication> &target)
{
    const QPointer<ExpansionEngine> self(this);
    const auto typeIt = [self, snippet, target] {
        if (self)
            self->expand(snippet, 0, QString(), QString(), false, target, std::nullopt);
    };
    if (!target) {
        QTimer::singleShot(searchInsertDelay, this, typeIt);
        return;
    }
    // Typed once the target holds the keyboard again, however long a busy window manager takes
    // to give it back; if it never does, the injector's own look at the front window cancels.
    KeyboardReturn::giveBack(m_backend.frontApplication(), *target, this, [typeIt](bool) { typeIt(); });
}

void ExpansionEngine::expand(const Snippet &snippet, int backspaces, const QString &terminator,
                             const QString &typed, bool fromPhysicalLayout,
                             const std::optional<FrontApplication> &targetApp,
                             const std::optional<InputQuiescenceGuard> &quiescence)
{
    Adapter adapt = [](const QString &text) { return text; };
    if (snippet.adaptCase && !typed.isEmpty()) {
        adapt = [typed, abbreviation = snippet.abbreviation](const QString &text) {
            return CaseAdapter::adapt(text, typed, abbreviation);
        };
    }

    const QString resolved = MacroParser::resolveNested(
        snippet.content,
        [this](const QString &abbreviation) -> std::optional<QString> {
            if (const std::optional<Snippet> nested = m_store.snippet(abbreviation))
                return nested->content;
            return std::nullopt;
        },
        0);
    const MacroTokens tokens = MacroParser::parse(resolved);
    const UndoContext undo{typed, fromPhysicalLayout};

    if (!MacroParser::hasFillIns(tokens)) {
        inject(tokens, {}, adapt, undo, backspaces, terminator, targetApp, quiescence);
        return;
    }
    if (!quiescence || backspaces <= 0) {
        showFillInPanel(snippet, tokens, adapt, undo, backspaces, terminator, targetApp, quiescence);
        return;
    }
    QTimer::singleShot(fillInWait, this, [=, this] {
        if (!m_inputClock->decide(*quiescence).is<ExpansionDecision::Proceed>()) {
            Log::write(QStringLiteral("expansion cancelled — user input after the match — fill-in panel not shown"));
            return;
        }
        showFillInPanel(snippet, tokens, adapt, undo, backspaces, terminator, targetApp, quiescence);
    });
}

void ExpansionEngine::showFillInPanel(const Snippet &snippet, const MacroTokens &tokens, const Adapter &adapt,
                                      const UndoContext &undo, int backspaces, const QString &terminator,
                                      const std::optional<FrontApplication> &targetApp,
                                      const std::optional<InputQuiescenceGuard> &quiescence)
{
    const QPointer<ExpansionEngine> self(this);
    const bool guarded = quiescence.has_value();
    FillInCompletion completion = [=](const std::optional<MacroParser::FillValues> &values) {
        if (!self)
            return;
        self->m_activePanel.clear();
        // Typing in the panel stamped the clock too: from here on only input after the close counts.
        const std::optional<InputQuiescenceGuard> afterPanel =
            guarded ? std::optional(self->m_inputClock->arm()) : std::nullopt;
        const auto typeValues = [=] {
            if (values && self)
                self->inject(tokens, *values, adapt, undo, backspaces, terminator, targetApp, afterPanel);
        };
        if (!targetApp) {
            QTimer::singleShot(afterPanelDelay, self, typeValues);
            return;
        }
        // Typed only once the target holds the keyboard again; if it never does, the injector's own
        // look at the front window cancels, and says so.
        KeyboardReturn::giveBack(self->m_backend.frontApplication(), *targetApp, self,
                                 [typeValues](bool) { typeValues(); });
    };

    QWidget *panel =
        m_presentFillIn(snippet.displayTitle(), MacroParser::fillFields(tokens), m_loc, completion, m_lastServerTime);
    m_activePanel = panel;
    const bool visible = panel && panel->isVisible();
    Log::write(QStringLiteral("fill panel presented (visible=%1)").arg(visible ? u"true" : u"false"));
}

void ExpansionEngine::inject(const MacroTokens &tokens, const MacroParser::FillValues &fillValues,
                             const Adapter &adapt, const UndoContext &undo, int backspaces,
                             const QString &terminator, const std::optional<FrontApplication> &target,
                             const std::optional<InputQuiescenceGuard> &quiescence)
{
    // The number of characters to erase is left out: it would tell the length of the trigger.
    Log::write(QStringLiteral("inject start"));

    // Read only when the snippet shows it, and then once: another program's clipboard is a
    // transfer from that program, which most expansions have no use for.
    std::optional<QString> clipboard;
    const auto readClipboard = [&] {
        if (!clipboard)
            clipboard = m_backend.clipboard().text().value_or(QString());
        return *clipboard;
    };
    const RenderResult result = MacroParser::render(tokens, fillValues, readClipboard, QDateTime::currentDateTime(),
                                                    QTimeZone::systemTimeZone(), QLocale::system());

    QString inserted = adapt(result.text);
    int cursor = int(result.cursorOffsetFromEnd);
    // The terminator the user typed goes in again after the expansion, behind the cursor mark.
    if (!terminator.isEmpty()) {
        inserted += terminator;
        if (cursor > 0)
            cursor += int(Text::length(terminator));
    }

    const bool inlineKeys = result.hasInlineKeys();
    QStringList keys;
    std::optional<QList<RenderSegment>> segments;
    if (inlineKeys) {
        segments.emplace();
        for (const RenderSegment &segment : result.segments) {
            if (const auto *key = segment.as<RenderSegment::Key>()) {
                keys.append(key->key);
                segments->append(segment);
            } else if (const auto *run = segment.as<RenderSegment::Text>()) {
                segments->append(RenderSegment::Text{adapt(run->text)});
            }
        }
        if (!terminator.isEmpty())
            segments->append(RenderSegment::Text{terminator});
    } else {
        keys = result.trailingKeys;
    }
    TextInjector::Quiescence check;
    if (quiescence && backspaces > 0) {
        check = [clock = m_inputClock, guard = *quiescence] { return clock->decide(guard); };
    }
    // A cursor mark too far back is not walked to: thousands of Left presses would keep the
    // keyboard busy for minutes.
    if (cursor > TextInjector::maxCursorMoves) {
        Log::write(QStringLiteral("cursor mark too far from the end — cursor left at the end"));
        cursor = 0;
    }
    const std::optional<ExpansionUndo::Plan> plan =
        ExpansionUndo::plan(inserted, undo.typed, terminator, cursor, keys, undo.fromPhysicalLayout);

    const AppSettings &settings = m_store.settings();
    const QPointer<ExpansionEngine> self(this);
    TextInjector::Request request;
    request.backspaces = backspaces;
    request.text = inserted;
    request.cursorOffsetFromEnd = cursor;
    request.trailingKeys = result.trailingKeys;
    request.segments = segments;
    request.restoreClipboardAfter = settings.clipboardRestoreDelay;
    request.playSound = settings.playSoundOnExpand;
    request.expectedTarget = target;
    request.quiescence = check;
    request.interrupted = interruption(quiescence ? *quiescence : m_inputClock->arm());
    request.keyboardGrab = &m_backend.keyboardGrab();
    request.completion = [self, plan, target, quiescence] {
        if (!self)
            return;
        self->m_store.recordExpansion();
        // Only while the user has not touched keys or mouse since: an offer made after other
        // input would undo something else. Inserts from search have no guard, so no offer.
        if (plan && quiescence && self->m_inputClock->decide(*quiescence).is<ExpansionDecision::Proceed>())
            self->m_pendingUndo = PendingUndo{*plan, target};
    };
    m_injector.expand(std::move(request));
}

void ExpansionEngine::performUndo(const PendingUndo &pending)
{
    // The number of characters to erase is left out: it would tell the length of the expansion.
    Log::write(QStringLiteral("undo expansion"));
    const InputQuiescenceGuard guard = m_inputClock->arm();
    TextInjector::Request request;
    request.backspaces = pending.plan.backspaces;
    request.text = pending.plan.restore;
    request.restoreClipboardAfter = m_store.settings().clipboardRestoreDelay;
    request.expectedTarget = pending.target;
    request.quiescence = [clock = m_inputClock, guard] { return clock->decide(guard); };
    request.interrupted = interruption(guard);
    request.keyboardGrab = &m_backend.keyboardGrab();
    m_injector.expand(std::move(request));
}

TextInjector::Interruption ExpansionEngine::interruption(const InputQuiescenceGuard &guard) const
{
    // The listener hears the keys on the main thread; what the server already has is heard first,
    // so a key pressed a moment ago is not missed.
    return [self = QPointer<const ExpansionEngine>(this), guard] {
        if (!self)
            return true;
        self->m_backend.eventSource().catchUp();
        return !self->m_interruptClock->decide(guard).is<ExpansionDecision::Proceed>();
    };
}
