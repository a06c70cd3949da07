#include "Panels/SelectionCopier.h"

#include "Expansion/PasteKey.h"
#include "Platform/ClipboardService.h"
#include "Platform/FrontApplicationService.h"
#include "Platform/KeyPoster.h"
#include "Platform/PrimarySelectionService.h"

#include <QThread>
#include <QTimer>

#include <chrono>

namespace {

// The C key's position.
constexpr quint16 cKeyCode = 8;

} // namespace

SelectionCopier::SelectionCopier(Platform::PrimarySelectionService &primary, Platform::ClipboardService &clipboard,
                                 Platform::FrontApplicationService &frontApplications, Platform::KeyPoster &keyPoster,
                                 QObject *parent)
    : QObject(parent)
    , m_primary(primary)
    , m_clipboard(clipboard)
    , m_frontApplications(frontApplications)
    , m_keyPoster(keyPoster)
    , m_keys(QStringLiteral("ortix.quickadd"))
{
}

SelectionCopier::~SelectionCopier() = default;

void SelectionCopier::copySelection(Completion completion)
{
    const std::optional<QString> selected = m_primary.text();
    if (selected && !selected->isEmpty()) {
        QTimer::singleShot(0, this, [completion, selected] { completion(Result{selected, false}); });
        return;
    }

    // The copy chord is the paste chord's modifiers with C: Control+C, or Control+Shift+C in the
    // terminals that bind it. Where pasting reads PRIMARY (xterm, the rxvt family), selecting is
    // the copy and no chord copies: both reach the program running there as ^C and interrupt it.
    // The empty PRIMARY above is then all there is.
    const PasteKey pasteKey = PasteKey::forApplication(m_frontApplications.frontApplication());
    if (pasteKey.selection == PasteKey::Selection::primary) {
        QTimer::singleShot(0, this, [completion] { completion(Result{}); });
        return;
    }
    const quint64 changeCount = m_clipboard.changeCount();
    const Platform::ClipboardSnapshot snapshot = m_clipboard.snapshot();

    // Keys go out on a thread of their own: waiting for the user to let go of the hot key must not
    // hold up the main thread, which serves the clipboard the front application copies into.
    m_keys.async([this, pasteKey, changeCount, snapshot, completion] {
        if (!m_keyPoster.waitForModifiersReleased(std::chrono::milliseconds(modifierReleaseLimitMs))) {
            // Control-C sent now would reach the front window with the user's modifiers as well
            // (Control-Alt-Super-C): some other command, or none. Nothing is sent and nothing taken.
            QMetaObject::invokeMethod(
                this, [completion] { completion(Result{std::nullopt, true}); }, Qt::QueuedConnection);
            return;
        }
        QList<quint16> chord = pasteKey.modifiers;
        chord.append(cKeyCode);
        for (quint16 key : std::as_const(chord)) {
            m_keyPoster.postKey(key, true);
            QThread::msleep(keyPauseMs);
        }
        for (auto key = chord.crbegin(); key != chord.crend(); ++key) {
            m_keyPoster.postKey(*key, false);
            QThread::msleep(keyPauseMs);
        }
        QMetaObject::invokeMethod(
            this,
            [this, changeCount, snapshot, completion] {
                QTimer::singleShot(copyWaitMs, this, [this, changeCount, snapshot, completion] {
                    if (m_clipboard.changeCount() == changeCount) {
                        completion(Result{});
                        return;
                    }
                    const std::optional<QString> copied = m_clipboard.text();
                    if (!snapshot.isSecret())
                        m_clipboard.restore(snapshot);
                    completion(Result{copied, false});
                });
            },
            Qt::QueuedConnection);
    });
}
