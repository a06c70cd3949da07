#include "Expansion/SelectionCustody.h"

#include "Logging/Log.h"
#include "Platform/ClipboardService.h"
#include "Platform/FrontApplicationService.h"
#include "Platform/WindowPing.h"
#include "Text/Text.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <utility>

using Clock = std::chrono::steady_clock;

namespace {

// How often a paste held back for a stopped target looks whether it may give the selection back.
constexpr std::chrono::milliseconds lateRestorePoll{50};

} // namespace

SelectionCustody::SelectionCustody(Platform::ClipboardService &clipboard,
                                   Platform::FrontApplicationService &frontApplication,
                                   Platform::WindowPing &windowPing, std::chrono::milliseconds fetchLimit,
                                   std::chrono::milliseconds fetchPoll, QObject *parent)
    : QObject(parent)
    , m_clipboard(clipboard)
    , m_frontApplication(frontApplication)
    , m_windowPing(windowPing)
    , m_fetchLimit(fetchLimit)
    , m_fetchPoll(fetchPoll)
{
    const auto owedFetched = [] { Log::write(QStringLiteral("the target fetched the text it was owed")); };
    connect(&m_clipboard, &Platform::ClipboardService::owedTextFetched, this, owedFetched);
    if (Platform::ClipboardService *primary = m_clipboard.primarySelection())
        connect(primary, &Platform::ClipboardService::owedTextFetched, this, owedFetched);
}

void SelectionCustody::begin()
{
    m_saved.clear();
}

Platform::ClipboardService &SelectionCustody::selectionFor(const PasteKey &pasteKey)
{
    if (pasteKey.selection == PasteKey::Selection::primary) {
        if (Platform::ClipboardService *primary = m_clipboard.primarySelection())
            return *primary;
    }
    return m_clipboard;
}

void SelectionCustody::save(Platform::ClipboardService &selection)
{
    if (!savedFrom(&selection))
        m_saved.append({&selection, userSnapshot(selection)});
}

void SelectionCustody::write(Platform::ClipboardService &selection, const QString &text)
{
    save(selection);
    // This injection saved what the user had there (see userSnapshot) and gives it back itself;
    // a watch for an earlier paste must not give it back while this one waits to be fetched.
    m_lateRestores.removeIf([&](const LateRestore &late) { return late.out.selection == &selection; });
    if (m_lateRestores.isEmpty() && m_lateRestoreWatch)
        m_lateRestoreWatch->stop();
    selection.writeTransientText(text);
    m_out = Out{&selection, savedFrom(&selection)->snapshot, text};
}

bool SelectionCustody::awaitsFetch() const
{
    return m_out && m_out->selection->ownsClipboard() && !m_out->selection->transientTextFetched();
}

void SelectionCustody::giveBack(bool unfetched, const Platform::FrontApplication &target)
{
    if (!m_out)
        return;
    const Out out = *std::exchange(m_out, std::nullopt);
    // Its paste key waits in the target's queue and would read whatever is there when it runs.
    if (unfetched && keepsForTarget(target)) {
        Log::write(QStringLiteral("the target is stopped or busy — the clipboard comes back once it fetched the text"));
        m_lateRestores.append({out, target, std::nullopt});
        if (!m_lateRestoreWatch) {
            m_lateRestoreWatch = new QTimer(this);
            m_lateRestoreWatch->setInterval(lateRestorePoll);
            connect(m_lateRestoreWatch, &QTimer::timeout, this, &SelectionCustody::checkLateRestores);
        }
        m_lateRestoreWatch->start();
        return;
    }
    if (unfetched)
        putBackOwing(out, target);
    else
        putBack(out);
}

void SelectionCustody::giveBackAtQuit()
{
    // A paste held back for a stopped target cannot be served once the program is gone.
    for (const LateRestore &late : std::exchange(m_lateRestores, {}))
        putBack(late.out);
    if (m_lateRestoreWatch)
        m_lateRestoreWatch->stop();
    if (!m_out)
        return;
    const Out out = *std::exchange(m_out, std::nullopt);
    // The target may still be reading the text of a paste made a moment ago; it gets the time it
    // would have had, within the event loop that serves its request.
    const Platform::ClipboardService &selection = *out.selection;
    const Clock::time_point deadline = Clock::now() + m_fetchLimit;
    while (selection.ownsClipboard() && !selection.transientTextFetched() && Clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(m_fetchPoll.count()));
    putBack(out);
    Log::write(QStringLiteral("clipboard restored before quitting"));
}

const SelectionCustody::Saved *SelectionCustody::savedFrom(const Platform::ClipboardService *selection) const
{
    for (const Saved &saved : m_saved) {
        if (saved.selection == selection)
            return &saved;
    }
    return nullptr;
}

Platform::ClipboardSnapshot SelectionCustody::userSnapshot(Platform::ClipboardService &selection) const
{
    // Still the expansion there: the user's own contents are the ones waiting to go back.
    for (const LateRestore &late : m_lateRestores) {
        if (late.out.selection == &selection && selection.ownsClipboard())
            return late.out.snapshot;
    }
    return selection.snapshot();
}

void SelectionCustody::askTarget(const Platform::FrontApplication &target)
{
    m_windowPing.ping(target);
}

bool SelectionCustody::keepsForTarget(const Platform::FrontApplication &target) const
{
    return m_frontApplication.isStopped(target) || !m_windowPing.isAnswering(target);
}

bool SelectionCustody::mayStillFetch(const Platform::FrontApplication &target) const
{
    return keepsForTarget(target) || !m_windowPing.takesPings(target);
}

void SelectionCustody::checkLateRestores()
{
    const Clock::time_point now = Clock::now();
    for (qsizetype i = 0; i < m_lateRestores.size();) {
        LateRestore &late = m_lateRestores[i];
        Platform::ClipboardService &selection = *late.out.selection;
        bool over = false;
        if (!selection.ownsClipboard()) {
            over = true;  // the user or another program put something there: theirs now
        } else if (selection.transientTextFetched()) {
            // Running again, the target pasted the expansion: the user's clipboard can go back.
            putBack(late.out);
            Log::write(QStringLiteral("the stopped or busy target fetched the text once it ran again"));
            over = true;
        } else if (keepsForTarget(late.target)) {
            late.runningSince.reset();
        } else if (!late.runningSince) {
            late.runningSince = now;
        } else if (now - *late.runningSince >= m_fetchLimit) {
            // It ran for as long as a paste may take and did not ask: it does not take this key,
            // or it is busy where nothing can tell.
            putBackOwing(late.out, late.target);
            over = true;
        }
        if (over) {
            m_lateRestores.removeAt(i);
        } else {
            // The next look tells whether it still reads its events.
            askTarget(late.target);
            ++i;
        }
    }
    if (m_lateRestores.isEmpty())
        m_lateRestoreWatch->stop();
}

bool SelectionCustody::putBack(const Out &out)
{
    Platform::ClipboardService &selection = *out.selection;
    // Anything else there, even the same text copied by the user, is the user's now. Whether it
    // is still ours is known here; what it holds takes a question to the server.
    if (!selection.ownsClipboard())
        return false;
    const std::optional<QString> current = selection.text();
    if (!current || !Text::canonicallyEqual(*current, out.pasted))
        return false;
    // What a password manager marked secret is not handed out a second time: the selection is
    // left empty instead.
    selection.restore(out.snapshot.isSecret() ? Platform::ClipboardSnapshot{} : out.snapshot);
    return true;
}

void SelectionCustody::putBackOwing(const Out &out, const Platform::FrontApplication &target)
{
    if (!putBack(out) || !target.isValid())
        return;
    // A window that answers pings has read its paste key by now and will not fetch. One that takes
    // none may be busy and read the key later: what it then pastes must be the expansion, never
    // what the user had copied.
    if (!m_windowPing.takesPings(target)) {
        out.selection->oweText(target.windowId, out.pasted);
        Log::write(QStringLiteral("the clipboard is back; the target's own paste still gets the text when it asks"));
    }
}
