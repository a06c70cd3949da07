#pragma once

#include "Support/SerialQueue.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace Platform {
class ClipboardService;
class FrontApplicationService;
class KeyPoster;
class PrimarySelectionService;
}

// Fetches the text the user has selected in the front application, for quick add.
//
// The PRIMARY selection comes first: it holds the selection without any key being sent. Only when
// it is empty does the copier press the copy chord in the front window, read the clipboard and
// give the user's clipboard back. The chord is Control-C, and Control-Shift-C in the terminal
// emulators that bind it, where Control-C would interrupt the running program instead of copying.
// Terminals that paste from PRIMARY (see PasteKey) get no chord at all: selecting is their copy,
// and any Control chord with C reaches the program in them as ^C.
class SelectionCopier : public QObject
{
    Q_OBJECT

public:
    // What a copy brought: the text, or none; and whether the chord was held back because the user
    // still held the hot key's modifiers (the front application would have seen them with it).
    struct Result
    {
        std::optional<QString> text;
        bool modifiersHeld = false;
    };
    using Completion = std::function<void(const Result &result)>;

    // The wait between the chord and reading the clipboard: the front application copies in its
    // own time.
    static constexpr int copyWaitMs = 250;
    // The pause after each synthetic key.
    static constexpr int keyPauseMs = 12;
    // How long the user may take to let go of the hot key's modifiers before the chord is sent.
    static constexpr int modifierReleaseLimitMs = 500;

    SelectionCopier(Platform::PrimarySelectionService &primary, Platform::ClipboardService &clipboard,
                    Platform::FrontApplicationService &frontApplications, Platform::KeyPoster &keyPoster,
                    QObject *parent = nullptr);
    ~SelectionCopier() override;

    // The selected text, or nothing when none could be had; always on the main thread and never
    // before this call has returned. When the hot key's modifiers are still down after the wait,
    // no key is sent and the result says so. The clipboard holds what it held before, except when that
    // was marked secret (it is then left to expire, not written back).
    void copySelection(Completion completion);

private:
    Platform::PrimarySelectionService &m_primary;
    Platform::ClipboardService &m_clipboard;
    Platform::FrontApplicationService &m_frontApplications;
    Platform::KeyPoster &m_keyPoster;
    // Last, so it stops first: its tasks still running then may post back to this object.
    SerialQueue m_keys;
};
