#pragma once

#include "Expansion/PasteKey.h"
#include "Platform/ClipboardSnapshot.h"
#include "Platform/FrontApplication.h"

#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

class QTimer;

namespace Platform {
class ClipboardService;
class FrontApplicationService;
class WindowPing;
} // namespace Platform

// Keeps the user's CLIPBOARD and PRIMARY selections while an injection pastes through them: what
// the user had is saved before the first write (or before a key token that may copy), the text to
// paste is written, and once the target fetched it the user's contents go back to the selection
// they were read from, but only while it still holds what was pasted. A target stopped (a
// debugger, a job-control stop) or busy (it leaves pings unanswered) before it read its paste key
// would fetch whatever is there once it reads its events again: the expansion stays on the
// selection until it fetched, or read its events long enough without asking, and only then does
// the user's clipboard come back. A target that cannot be asked (its window takes no pings) and
// has not fetched when the injector gives up waiting gets the user's clipboard back, but its own
// next fetch is still answered with the expansion. What a target pastes is the expansion or
// nothing, never the user's own clipboard. Quitting puts back whatever is still out.
//
// Main thread only: the selections are served from the event loop. The injector reaches this in
// its visits to the main thread.
class SelectionCustody final : public QObject {
    Q_OBJECT

public:
    // `fetchLimit`: how long a target that runs may take to fetch a paste; `fetchPoll`: how often
    // quitting looks whether the target has fetched the last one.
    SelectionCustody(Platform::ClipboardService &clipboard, Platform::FrontApplicationService &frontApplication,
                     Platform::WindowPing &windowPing, std::chrono::milliseconds fetchLimit, std::chrono::milliseconds fetchPoll,
                     QObject *parent = nullptr);

    // A new injection: what the last one saved is forgotten (it was given back or not needed).
    void begin();
    // The selection `pasteKey` reads: PRIMARY for the xterm family, else the clipboard.
    Platform::ClipboardService &selectionFor(const PasteKey &pasteKey);
    Platform::ClipboardService &clipboard() { return m_clipboard; }
    // Saves what the user has on `selection`, once per injection.
    void save(Platform::ClipboardService &selection);
    // Saves the selection (if not yet) and puts `text` on it to be pasted.
    void write(Platform::ClipboardService &selection, const QString &text);
    // True while a text written is out and not yet given back.
    bool holdsText() const { return m_out.has_value(); }
    // True while a text is out, still on its selection and not yet fetched by the target.
    bool awaitsFetch() const;
    // The target was sent a paste key and has not fetched yet: asks it whether it reads its events
    // (see keepsForTarget). Harmless while an earlier question is unanswered.
    void askTarget(const Platform::FrontApplication &target);
    // Whether a target that has not fetched its paste may still do so later, so that the text
    // stays on the selection for it: while its process is stopped, or while it leaves the
    // questions of askTarget() unanswered (busy). One that answers and has not fetched never will.
    bool keepsForTarget(const Platform::FrontApplication &target) const;
    // Whether a target that has not fetched its paste may yet: keepsForTarget(), or its window takes
    // no pings, so that nothing tells whether it has read its paste key. Keys typed meanwhile must
    // wait for that fetch: a program that reads them first puts them ahead of the text.
    bool mayStillFetch(const Platform::FrontApplication &target) const;
    // Gives the selection last written back to the user. `unfetched`: the target never fetched
    // the text; while it is stopped (see keepsForTarget) the text stays there until it ran again.
    void giveBack(bool unfetched, const Platform::FrontApplication &target);
    // The program quits: a text still out goes back once the target fetched it or the fetch limit
    // passed, the event loop running meanwhile to serve the fetch; one kept for a stopped target
    // goes back at once.
    void giveBackAtQuit();

private:
    struct Saved {
        Platform::ClipboardService *selection = nullptr;
        Platform::ClipboardSnapshot snapshot;
    };
    // A text on a selection, and what goes back there once it is done with.
    struct Out {
        Platform::ClipboardService *selection = nullptr;
        Platform::ClipboardSnapshot snapshot;
        QString pasted;
    };
    struct LateRestore {
        Out out;
        Platform::FrontApplication target;
        std::optional<std::chrono::steady_clock::time_point> runningSince;
    };

    const Saved *savedFrom(const Platform::ClipboardService *selection) const;
    // What the user had on `selection`: while a late paste still keeps the expansion there, the
    // snapshot waiting for it.
    Platform::ClipboardSnapshot userSnapshot(Platform::ClipboardService &selection) const;
    void checkLateRestores();
    // Puts the user's contents back while the selection still holds the text; true if it did.
    static bool putBack(const Out &out);
    // The same for a text the target has not fetched: if it may still read its paste key later,
    // its fetch is owed the text (see ClipboardService::oweText).
    void putBackOwing(const Out &out, const Platform::FrontApplication &target);

    Platform::ClipboardService &m_clipboard;
    Platform::FrontApplicationService &m_frontApplication;
    Platform::WindowPing &m_windowPing;
    const std::chrono::milliseconds m_fetchLimit;
    const std::chrono::milliseconds m_fetchPoll;
    // What the running injection saved, each labelled with the selection it was read from, as it
    // goes back to that one only.
    QList<Saved> m_saved;
    std::optional<Out> m_out;
    QList<LateRestore> m_lateRestores;
    QTimer *m_lateRestoreWatch = nullptr;
};
