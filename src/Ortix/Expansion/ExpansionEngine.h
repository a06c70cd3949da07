#pragma once

#include "Matching/ExpansionUndo.h"
#include "Placeholders/FillField.h"
#include "Matching/InputQuiescenceGuard.h"
#include "Placeholders/MacroParser.h"
#include "Platform/FrontApplication.h"
#include "Platform/InputEvents.h"
#include "Model/Snippet.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class InputClock;
class LocalizationManager;
class Store;
class TextInjector;

namespace Platform {
class Backend;
} // namespace Platform

// Watches the user's typing in every application and turns a typed trigger into its expansion.
// It keeps the last characters typed in a rolling buffer and, after every typed character, asks
// the store's trigger index whether the end of the buffer is a trigger. A match is expanded later
// on the main thread: nested snippets resolved, the content rendered with the clipboard, the time
// and the locale, its case adapted to the typed trigger, fill-in values asked for in the fill-in
// panel, and the result handed to the TextInjector. A Backspace right after an expansion can undo
// it. The engine only listens: it never alters, delays or swallows an event.
//
// Main thread only; the injection itself runs on the injector's queue.
class ExpansionEngine final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)

public:
    // Characters (grapheme clusters) of typing kept: the longest trigger plus its terminator and
    // the character before it, with room to spare.
    static constexpr int maxBuffer = 64;
    // A typed trigger with fill-in fields shows its panel only if no input came within this time:
    // a panel taking the focus in the middle of a word would swallow the user's next keys.
    static constexpr std::chrono::milliseconds fillInWait{120};
    // Before an insert chosen in the search palette or the tray menu with no application to
    // return to, and after the fill-in panel closed without one: time for whatever window is next
    // to have the focus. With a target, the wait is for that target to hold the keyboard again.
    static constexpr std::chrono::milliseconds searchInsertDelay{250};
    static constexpr std::chrono::milliseconds afterPanelDelay{250};

    // The fill-in panel: shows `fields` under `title` and returns its window; `completion` runs
    // exactly once on the main thread, with the values by field id, or nothing on cancel or close.
    // `serverTime` is the X time of the user's latest key or click, with which the panel asks the
    // window manager for the keyboard.
    using FillInCompletion = std::function<void(const std::optional<MacroParser::FillValues> &values)>;
    using FillInPresenter =
        std::function<QWidget *(const QString &title, const QList<FillField> &fields, const LocalizationManager &loc,
                                FillInCompletion completion, quint32 serverTime)>;

    // The undo offer left by the last expansion the user typed.
    struct PendingUndo {
        ExpansionUndo::Plan plan;
        // The undo is typed only while this application is still in front.
        std::optional<Platform::FrontApplication> target;

        bool operator==(const PendingUndo &) const = default;
    };

    // What the undo plan of an expansion needs, carried across the fill-in panel.
    struct UndoContext {
        QString typed;
        bool fromPhysicalLayout = false;

        bool operator==(const UndoContext &) const = default;
    };

    // Creates no listener yet. The store, the localisation, the backend and the injector must
    // outlive the engine.
    ExpansionEngine(Store &store, LocalizationManager &loc, Platform::Backend &backend, TextInjector &injector,
                    FillInPresenter presentFillIn, QObject *parent = nullptr);
    ~ExpansionEngine() override;

    // Starts listening when the session allows it and the engine is not running already. Safe to
    // call repeatedly; the owner retries until it runs.
    void startIfPossible();
    // Stops listening; the buffer and the undo offer stay as they are.
    void stop();
    bool isRunning() const { return m_running; }

    // Inserts a snippet chosen in the search palette or the status menu into `target`, a moment
    // later: nothing to erase, no case adaptation, no quiescence check and no undo offer.
    void expandFromSearch(const Snippet &snippet, const std::optional<Platform::FrontApplication> &target);

    // What the engine holds now, for tests. The buffer is typed text: it never goes to a log.
    QString buffer() const { return m_buffer; }
    std::optional<PendingUndo> pendingUndo() const { return m_pendingUndo; }
    QWidget *activePanel() const { return m_activePanel; }
    const InputClock &inputClock() const { return *m_inputClock; }

Q_SIGNALS:
    void runningChanged(bool running);

private:
    using Adapter = std::function<QString(const QString &)>;

    void handleKeyPress(const Platform::KeyEvent &event);
    void handlePointerPress(const Platform::PointerEvent &event);
    // A key typed while an injection held the keyboards: it goes in after the expansion.
    void handleHeldKey(const Platform::KeyEvent &event);
    void handleFrontApplicationChange(const Platform::FrontApplication &application);
    // `typedAt` is the input-clock time of the key that typed `text`.
    void appendAndMatch(const QString &text, double typedAt);

    void expand(const Snippet &snippet, int backspaces, const QString &terminator, const QString &typed,
                bool fromPhysicalLayout, const std::optional<Platform::FrontApplication> &targetApp,
                const std::optional<InputQuiescenceGuard> &quiescence);
    void showFillInPanel(const Snippet &snippet, const MacroTokens &tokens, const Adapter &adapt,
                         const UndoContext &undo, int backspaces, const QString &terminator,
                         const std::optional<Platform::FrontApplication> &targetApp,
                         const std::optional<InputQuiescenceGuard> &quiescence);
    void inject(const MacroTokens &tokens, const MacroParser::FillValues &fillValues, const Adapter &adapt,
                const UndoContext &undo, int backspaces, const QString &terminator,
                const std::optional<Platform::FrontApplication> &target,
                const std::optional<InputQuiescenceGuard> &quiescence);
    void performUndo(const PendingUndo &pending);
    // For the injector's steps: true once the user typed where the injection types, clicked or
    // pressed Escape after `guard` was armed. Keys the injection holds back do not count.
    std::function<bool()> interruption(const InputQuiescenceGuard &guard) const;

    Store &m_store;
    LocalizationManager &m_loc;
    Platform::Backend &m_backend;
    TextInjector &m_injector;
    const FillInPresenter m_presentFillIn;

    bool m_running = false;
    QString m_buffer;
    // Shared with the checks handed to the injector's queue, which may outlive the engine.
    const std::shared_ptr<InputClock> m_inputClock;
    // The input that stops a running injection: every mark of m_inputClock but the keys held
    // back while it types, and Escape among those.
    const std::shared_ptr<InputClock> m_interruptClock;
    QPointer<QWidget> m_activePanel;
    std::optional<QString> m_frontWindowClass;
    std::optional<PendingUndo> m_pendingUndo;
    // X time of the user's latest key or click: window managers refuse an activation that looks
    // older than the user's last input.
    quint32 m_lastServerTime = 0;
};
