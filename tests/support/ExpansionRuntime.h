#pragma once

#include "Model/StoreData.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

class AppearanceSettings;
class ExpansionEngine;
class GlobalShortcuts;
class LocalizationManager;
class Store;
class TextInjector;
class UserDefaults;

namespace Platform {
class Backend;
} // namespace Platform

// The program's expansion runtime wired as the application wires it, for tests and benchmarks on
// a real X server: a library file written to a folder of its own and found through
// "ORTIX_STORE_DIR", the X11 backend, the engine with the injector at its real pace, the fill-in
// panel, and the global hot keys with the pause key flipping expansion and the search key opening
// the search palette.
class ExpansionRuntime {
public:
    // Nothing when the library cannot be written or the engine does not start (no X server).
    static std::unique_ptr<ExpansionRuntime> start(const StoreData &library);
    ~ExpansionRuntime();

    ExpansionRuntime(const ExpansionRuntime &) = delete;
    ExpansionRuntime &operator=(const ExpansionRuntime &) = delete;

    Store &store() { return *m_store; }
    ExpansionEngine &engine() { return *m_engine; }
    Platform::Backend &backend() { return *m_backend; }
    const TextInjector &injector() const { return *m_injector; }
    // The fill-in panel while it is shown.
    QWidget *panel() const { return m_panel; }
    QString libraryPath() const;

private:
    ExpansionRuntime() = default;

    QTemporaryDir m_folder;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<Store> m_store;
    std::unique_ptr<LocalizationManager> m_loc;
    std::unique_ptr<AppearanceSettings> m_appearance;
    std::unique_ptr<Platform::Backend> m_backend;
    std::unique_ptr<TextInjector> m_injector;
    std::unique_ptr<ExpansionEngine> m_engine;
    std::unique_ptr<GlobalShortcuts> m_shortcuts;
    QPointer<QWidget> m_panel;
};
