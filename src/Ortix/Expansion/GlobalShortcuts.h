#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <chrono>
#include <optional>

class Store;
class TextInjector;
struct AppSettings;

namespace Platform {
class HotKeyService;
class KeyboardLayoutService;
}

// The three system-wide hot keys of the library's settings: the inline search palette, quick add
// of the selected text, and pausing or resuming expansion. They follow the settings: 300 ms after
// the hot-key settings last changed they are registered anew (other settings never cause that),
// and each press is handed to the owner from the event loop.
//
// Main thread only.
class GlobalShortcuts : public QObject
{
    Q_OBJECT

public:
    // The raw value is the hot key's id with the hot-key service.
    enum class Action : quint32 {
        search = 1,
        quickAdd = 2,
        pause = 3,
    };
    Q_ENUM(Action)

    // How long the hot-key settings must stay still before the keys are registered again.
    static constexpr std::chrono::milliseconds settingsDebounce{300};

    // The action's name in log lines: "search", "quickAdd", "pause".
    static QString name(Action action);
    // A hot key with neither Command, Control nor Option that is no function key: registering it
    // would take a typing key from every application. Refused here and by the shortcut recorder.
    static bool takesTypingKey(quint32 keyCode, quint32 modifiers);
    static std::optional<Action> action(quint32 id);

    // Registers nothing at once: the first registration follows 300 ms later, with the settings
    // of that moment, unless registerAll() comes first.
    GlobalShortcuts(Store &store, Platform::HotKeyService &hotKeys,
                    const Platform::KeyboardLayoutService &layout, QObject *parent = nullptr);
    ~GlobalShortcuts() override;

    // Drops every key registered here and registers those of the current settings: search only
    // while the inline search is on, and no key that is unset (code 0 with mask 0).
    void registerAll();

    // A search or quick add pressed while `injector` types a snippet acts once it is done: the
    // window that comes up would take the focus from the rest of the snippet. Pause acts at once,
    // as it is how the user stops a snippet.
    void actAfterInjections(const TextInjector &injector);

    // The actions whose key the last registerAll() registered.
    QList<Action> registeredActions() const { return m_refs; }

Q_SIGNALS:
    // The user pressed an action's hot key; `serverTime` is the press's X time, for the panel
    // that opens to take the focus with it.
    void actionPressed(GlobalShortcuts::Action action, quint32 serverTime);

private:
    using HotKeySettings = std::array<quint32, 7>;

    static HotKeySettings hotKeySettings(const AppSettings &settings);
    void settingsChanged(const AppSettings &settings);
    void installHandlerIfNeeded();
    void registerHotKey(Action action, quint32 keyCode, quint32 modifiers);
    void pressed(Action action, quint32 serverTime);
    void actOnDeferred();

    Store &m_store;
    Platform::HotKeyService &m_hotKeys;
    const Platform::KeyboardLayoutService &m_layout;
    QList<Action> m_refs;
    bool m_handlerInstalled = false;
    QTimer m_settingsDebounce;
    HotKeySettings m_lastHotKeySettings{};
    const TextInjector *m_injector = nullptr;
    struct Press {
        Action action;
        quint32 serverTime;
    };
    QList<Press> m_deferred;
};
