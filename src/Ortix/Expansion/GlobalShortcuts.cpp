#include "Expansion/GlobalShortcuts.h"

#include "Expansion/HotkeyFormatter.h"
#include "Expansion/TextInjector.h"
#include "Logging/Log.h"
#include "Platform/HotKeyService.h"
#include "Store/Store.h"

namespace {

// Keys that type nothing, which a hot key may take without Control, Option or Command: F1 to F20.
constexpr quint32 functionKeys[] = {122, 120, 99, 118, 96, 97, 98, 100, 101, 109,
                                    103, 111, 105, 107, 113, 106, 64, 79, 80, 90};

bool isFunctionKey(quint32 keyCode)
{
    for (const quint32 code : functionKeys) {
        if (code == keyCode)
            return true;
    }
    return false;
}

} // namespace

// A grab of a key that types text, with nothing but Shift at most, would take that key from
// every application for as long as the program runs.
bool GlobalShortcuts::takesTypingKey(quint32 keyCode, quint32 modifiers)
{
    constexpr quint32 chordModifiers =
        Platform::HotKeyMask::command | Platform::HotKeyMask::control | Platform::HotKeyMask::option;
    return (modifiers & chordModifiers) == 0 && !isFunctionKey(keyCode);
}

QString GlobalShortcuts::name(Action action)
{
    switch (action) {
    case Action::search:
        return QStringLiteral("search");
    case Action::quickAdd:
        return QStringLiteral("quickAdd");
    case Action::pause:
        return QStringLiteral("pause");
    }
    return {};
}

std::optional<GlobalShortcuts::Action> GlobalShortcuts::action(quint32 id)
{
    for (const Action candidate : {Action::search, Action::quickAdd, Action::pause}) {
        if (static_cast<quint32>(candidate) == id)
            return candidate;
    }
    return std::nullopt;
}

GlobalShortcuts::GlobalShortcuts(Store &store, Platform::HotKeyService &hotKeys,
                                 const Platform::KeyboardLayoutService &layout, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_hotKeys(hotKeys)
    , m_layout(layout)
{
    m_settingsDebounce.setSingleShot(true);
    m_settingsDebounce.setInterval(settingsDebounce);
    connect(&m_settingsDebounce, &QTimer::timeout, this, &GlobalShortcuts::registerAll);
    connect(&m_store, &Store::settingsChanged, this, &GlobalShortcuts::settingsChanged);
    // Following the settings begins with their current value.
    m_lastHotKeySettings = hotKeySettings(m_store.settings());
    m_settingsDebounce.start();
}

GlobalShortcuts::~GlobalShortcuts()
{
    for (const Action action : std::as_const(m_refs))
        m_hotKeys.unregisterHotKey(static_cast<quint32>(action));
}

GlobalShortcuts::HotKeySettings GlobalShortcuts::hotKeySettings(const AppSettings &settings)
{
    return {settings.inlineSearchEnabled ? 1u : 0u, settings.inlineSearchKeyCode, settings.inlineSearchModifiers,
            settings.quickAddKeyCode,               settings.quickAddModifiers,   settings.pauseKeyCode,
            settings.pauseModifiers};
}

void GlobalShortcuts::settingsChanged(const AppSettings &settings)
{
    const HotKeySettings current = hotKeySettings(settings);
    if (current == m_lastHotKeySettings)
        return;
    m_lastHotKeySettings = current;
    m_settingsDebounce.start();
}

void GlobalShortcuts::installHandlerIfNeeded()
{
    if (m_handlerInstalled)
        return;
    m_handlerInstalled = true;
    connect(&m_hotKeys, &Platform::HotKeyService::hotKeyPressed, this, [this](quint32 id, quint32 serverTime) {
        if (const std::optional<Action> pressed = action(id))
            this->pressed(*pressed, serverTime);
    });
}

void GlobalShortcuts::actAfterInjections(const TextInjector &injector)
{
    m_injector = &injector;
    connect(&injector, &TextInjector::injectionsEnded, this, &GlobalShortcuts::actOnDeferred, Qt::QueuedConnection);
}

void GlobalShortcuts::pressed(Action action, quint32 serverTime)
{
    // Behind presses still waiting: the user pressed them first.
    if (action != Action::pause && m_injector && (m_injector->isInjecting() || !m_deferred.isEmpty())) {
        m_deferred.append({action, serverTime});
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, action, serverTime] { Q_EMIT actionPressed(action, serverTime); }, Qt::QueuedConnection);
}

void GlobalShortcuts::actOnDeferred()
{
    // Another injection may have begun since this one ended: the presses wait for it too.
    if (m_injector && m_injector->isInjecting())
        return;
    const QList<Press> deferred = std::exchange(m_deferred, {});
    for (const Press &press : deferred)
        Q_EMIT actionPressed(press.action, press.serverTime);
}

void GlobalShortcuts::registerAll()
{
    // A registration still pending would drop and take every key again a moment later, and a hot
    // key pressed in between would go to the window in front.
    m_settingsDebounce.stop();
    installHandlerIfNeeded();
    for (const Action action : std::as_const(m_refs))
        m_hotKeys.unregisterHotKey(static_cast<quint32>(action));
    m_refs.clear();

    const AppSettings settings = m_store.settings();
    if (settings.inlineSearchEnabled) {
        // The palette takes a moment to come up; what the user types meanwhile is the search.
        m_hotKeys.holdKeysAfter(static_cast<quint32>(Action::search));
        registerHotKey(Action::search, settings.inlineSearchKeyCode, settings.inlineSearchModifiers);
    }
    registerHotKey(Action::quickAdd, settings.quickAddKeyCode, settings.quickAddModifiers);
    registerHotKey(Action::pause, settings.pauseKeyCode, settings.pauseModifiers);
}

void GlobalShortcuts::registerHotKey(Action action, quint32 keyCode, quint32 modifiers)
{
    if (keyCode == 0 && modifiers == 0)
        return;
    // The log is read by whoever helps, whatever the interface language: Qt's untranslated words.
    const QString shown = HotkeyFormatter::description(keyCode, modifiers, m_layout, QKeySequence::PortableText);
    if (takesTypingKey(keyCode, modifiers)) {
        Log::write(QStringLiteral("shortcut ") + name(action) + QStringLiteral(" not registered (") + shown
                   + QStringLiteral(") \u2014 without Ctrl, Alt or Super it would take that key from every application"));
        return;
    }
    const int status = m_hotKeys.registerHotKey(static_cast<quint32>(action), keyCode, modifiers);
    if (status == Platform::HotKeyService::registered) {
        m_refs.append(action);
        Log::write(QStringLiteral("shortcut ") + name(action) + QStringLiteral(" registered (") + shown + u')');
        return;
    }
    Log::write(QStringLiteral("shortcut ") + name(action) + QStringLiteral(" FAILED to register (status ")
               + QString::number(status) + QStringLiteral(") \u2014 another app may already own it"));
}
