#pragma once

#include "Panels/PanelActivation.h"
#include "Platform/FrontApplication.h"
#include "Model/Snippet.h"
#include "Platform/HotKeyService.h"

#include <QBitmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppearanceSettings;
class InlineSearchView;
class LocalizationManager;
class Store;

namespace Platform {
class FrontApplicationService;
}

// The search palette's window: a frameless panel that floats above every window, opens a third of
// the way down the screen under the pointer and takes the keyboard. However it closes (a pick,
// Escape, its close button, the caller), the application that was in front when it opened gets
// the focus back; a pick then hands the snippet and that application to the caller.
class InlineSearchPanel : public QWidget
{
    Q_OBJECT

public:
    // The snippet picked and the application that was in front when the palette opened (none when
    // no window was active).
    using PickHandler =
        std::function<void(const Snippet &snippet, const std::optional<Platform::FrontApplication> &target)>;

    // Shows a new palette in `appearance`'s palette (its accent marks the selected row), activated
    // with the time of the hot key or click that asked for it. The
    // activation's window manager also tells which application is in front now; without one
    // (snapshot mode) there is none to give the focus back to. An open palette is not closed:
    // callers close it instead of opening another (see panel()). With `heldKeys` holding the keys
    // typed since the hot key, those go into the palette once it has the keyboard, in order, and
    // the keyboards are given back then (or when it closes).
    static InlineSearchPanel *open(Store &store, const LocalizationManager &loc, const AppearanceSettings &appearance,
                                   const PanelActivation &activation, PickHandler onPick, Platform::HotKeyService *heldKeys = nullptr);

    // What the search hot key (or the tray's item) does: closes the open palette, or opens one that
    // gets the keys `hotKeys` held since the hot key. Closing gives those keyboards back at once.
    static void toggle(Store &store, const LocalizationManager &loc, const AppearanceSettings &appearance,
                       const PanelActivation &activation, Platform::HotKeyService &hotKeys, PickHandler onPick);

    // The open palette; null once it has closed.
    static InlineSearchPanel *panel();

    InlineSearchView *view() const { return m_view; }

    // The window's shape where no compositing manager draws its corners.
    static QBitmap roundedMask(const QSize &size, qreal radius);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    InlineSearchPanel(Store &store, const LocalizationManager &loc, const AppearanceSettings &appearance,
                      const PanelActivation &activation, PickHandler onPick);

    const PanelActivation m_activation;
    std::optional<Platform::FrontApplication> m_previous;
    InlineSearchView *m_view = nullptr;
    // The hot keys' hold of the keys typed before the palette had the keyboard, until they are in.
    QPointer<Platform::HotKeyService> m_heldKeys;

    // The hold is this palette's own until it has taken the keys and given the keyboards back.
    bool m_holdOwned = false;
    bool m_picked = false;
    bool m_closed = false;
    // The window whose keys the hot keys note, and the last key of the server's it handled: the
    // keys after that one were typed for the window underneath once it closes.
    quint32 m_watchedWindow = 0;
    std::optional<Platform::HotKeyService::KeyStamp> m_lastKey;

    void typeHeldKeys();
    // Keys the hot key held that this palette will not get go to the window it gives the keyboard
    // back to, once that has it.
    static void giveHeldKeysBack(Platform::HotKeyService &hotKeys, Platform::FrontApplicationService *windowManager,
                                 const std::optional<Platform::FrontApplication> &previous);

    static QPointer<InlineSearchPanel> s_open;
};
