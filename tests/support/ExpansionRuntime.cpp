#include "ExpansionRuntime.h"

#include "Expansion/ExpansionEngine.h"
#include "Panels/FillInPanel.h"
#include "Expansion/GlobalShortcuts.h"
#include "Localization/LocalizationManager.h"
#include "Panels/InlineSearchPanel.h"
#include "Platform/Backend.h"
#include "Platform/BackendFactory.h"
#include "Platform/HotKeyService.h"
#include "Store/Store.h"
#include "Expansion/TextInjector.h"
#include "Store/UserDefaults.h"
#include "UI/AppearanceSettings.h"

#include <QProcessEnvironment>
#include <QSaveFile>

std::unique_ptr<ExpansionRuntime> ExpansionRuntime::start(const StoreData &library)
{
    std::unique_ptr<ExpansionRuntime> runtime(new ExpansionRuntime);
    if (!runtime->m_folder.isValid())
        return nullptr;

    // The library goes to disk first, in the file's own encoding, and the store finds it the way
    // the program does: through the environment.
    QSaveFile file(runtime->libraryPath());
    if (!file.open(QIODevice::WriteOnly) || file.write(library.encode()) < 0 || !file.commit())
        return nullptr;
    qputenv(Store::storeDirEnvKey.toLocal8Bit().constData(), runtime->m_folder.path().toLocal8Bit());

    // This device's switches (the pause flag among them) start afresh for every runtime.
    runtime->m_defaults = std::make_unique<UserDefaults>(QStringLiteral("e2e"), runtime->m_folder.path());
    const Store::Location location =
        Store::resolveLocation(QProcessEnvironment::systemEnvironment(), *runtime->m_defaults);
    runtime->m_store = std::make_unique<Store>(location, *runtime->m_defaults, runtime->m_folder.path(),
                                               Store::defaultWatcherFactory);
    runtime->m_loc = std::make_unique<LocalizationManager>(*runtime->m_defaults);
    runtime->m_appearance = std::make_unique<AppearanceSettings>(*runtime->m_defaults);
    runtime->m_backend = Platform::makeBackend();
    Platform::Backend &backend = *runtime->m_backend;
    runtime->m_injector =
        std::make_unique<TextInjector>(backend.keyPoster(), backend.clipboard(), backend.frontApplication(), backend.windowPing());

    ExpansionRuntime *self = runtime.get();
    auto presentFillIn = [self](const QString &title, const QList<FillField> &fields, const LocalizationManager &loc,
                                ExpansionEngine::FillInCompletion completion, quint32 serverTime) -> QWidget * {
        QWidget *panel = FillInPanel::present(title, fields, loc, std::move(completion),
                                              PanelActivation{&self->m_backend->frontApplication(), serverTime});
        self->m_panel = panel;
        return panel;
    };
    runtime->m_engine = std::make_unique<ExpansionEngine>(*runtime->m_store, *runtime->m_loc, backend,
                                                          *runtime->m_injector, presentFillIn);

    runtime->m_shortcuts =
        std::make_unique<GlobalShortcuts>(*runtime->m_store, backend.hotKeys(), backend.keyboardLayout());
    runtime->m_shortcuts->actAfterInjections(*runtime->m_injector);
    Store *store = runtime->m_store.get();
    QObject::connect(runtime->m_shortcuts.get(), &GlobalShortcuts::actionPressed, store,
                     [self, store](GlobalShortcuts::Action action, quint32 serverTime) {
                         if (action == GlobalShortcuts::Action::search) {
                             ExpansionEngine *engine = self->m_engine.get();
                             InlineSearchPanel::toggle(
                                 *store, *self->m_loc, *self->m_appearance, PanelActivation{&self->m_backend->frontApplication(), serverTime},
                                 self->m_backend->hotKeys(),
                                 [engine](const Snippet &snippet, const std::optional<Platform::FrontApplication> &target) {
                                     engine->expandFromSearch(snippet, target);
                                 });
                             return;
                         }
                         if (action != GlobalShortcuts::Action::pause)
                             return;
                         AppSettings settings = store->settings();
                         settings.expansionEnabled = !settings.expansionEnabled;
                         store->setSettings(settings);
                     });
    runtime->m_shortcuts->registerAll();

    runtime->m_engine->startIfPossible();
    if (!runtime->m_engine->isRunning())
        return nullptr;
    return runtime;
}

ExpansionRuntime::~ExpansionRuntime()
{
    if (m_engine)
        m_engine->stop();
    if (m_panel)
        delete m_panel.data();
    if (QWidget *palette = InlineSearchPanel::panel())
        delete palette;
    qunsetenv(Store::storeDirEnvKey.toLocal8Bit().constData());
}

QString ExpansionRuntime::libraryPath() const
{
    return m_folder.filePath(QStringLiteral("store.json"));
}
