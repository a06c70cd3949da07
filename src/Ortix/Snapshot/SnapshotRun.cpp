#include "Snapshot/SnapshotRun.h"

#include "Panels/FillInPanel.h"
#include "Library/ManagerView.h"
#include "Library/SnippetsTab.h"
#include "Localization/LocalizationManager.h"
#include "Onboarding/OnboardingWindow.h"
#include "Panels/InlineSearchPanel.h"
#include "Panels/QuickAddWindow.h"
#include "Snapshot/SnapshotPicture.h"
#include "Snapshot/SnapshotSampleLibrary.h"
#include "UI/AppearanceSettings.h"
#include "UI/MainWindowState.h"
#include "UI/WindowChrome.h"

#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QSaveFile>
#include <QTimer>

const QString SnapshotRun::menuDumpFileName = QStringLiteral("09-menubar-menu.txt");
const QString SnapshotRun::menuIconsFileName = QStringLiteral("18-menubar-icon.png");

namespace {

// Off every screen, so a run on a desktop shows nothing to the person in front of it.
constexpr QPoint offScreen{-10000, -10000};
// Windows are captured with their corners rounded like the desktop's; the palette is not.
constexpr qreal windowCornerRadius = 26;

QList<FillField> fillInFields(AppLanguage language)
{
    const bool english = language == AppLanguage::en;
    FillField name;
    name.id = 0;
    name.name = english ? QStringLiteral("Name") : QStringLiteral("Nome");
    name.kind = FillField::Kind::Text{};
    name.defaultValue = english ? QStringLiteral("Anna Smith") : QStringLiteral("Giulia Rossi");
    FillField greeting;
    greeting.id = 1;
    greeting.name = english ? QStringLiteral("Greeting") : QStringLiteral("Saluto");
    const QStringList options = english ? QStringList{QStringLiteral("Kind regards"), QStringLiteral("Best wishes")}
                                        : QStringList{QStringLiteral("Cordiali saluti"), QStringLiteral("Un caro saluto")};
    greeting.kind = FillField::Kind::Popup{options};
    greeting.defaultValue = options.first();
    FillField notes;
    notes.id = 2;
    notes.name = english ? QStringLiteral("Notes") : QStringLiteral("Note");
    notes.kind = FillField::Kind::Area{};
    return {name, greeting, notes};
}

// The manager window's title and toolbar, as the program's own window has them.
const QString managerTitleKey = QStringLiteral("window.main");
const QString managerToolbarIdentifier = QStringLiteral("ortixapp.mainToolbar");

} // namespace

SnapshotRun::SnapshotRun(Store &store, LocalizationManager &loc, AppearanceSettings &appearance, const QString &folder,
                         bool siteSet, std::optional<AppLanguage> languageOverride, Snapshotter::MenuDump menuDump,
                         QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_loc(loc)
    , m_appearance(appearance)
    , m_folder(folder)
    , m_siteSet(siteSet)
    , m_menuDump(std::move(menuDump))
{
    m_shots = siteSet ? SnapshotShots::siteShots() : SnapshotShots::defaultShots();
    if (languageOverride) {
        for (SnapshotShot &shot : m_shots)
            shot = SnapshotShots::inLanguage(shot, *languageOverride);
    }
}

SnapshotRun::~SnapshotRun()
{
    putAway(SnapshotShot());
}

void SnapshotRun::start()
{
    // A folder that cannot be made or written to ends the run before anything is rendered.
    if (!QDir().mkpath(m_folder)) {
        fail(QStringLiteral("cannot make the snapshot folder ") + m_folder);
        return;
    }
    const QFileInfo info(m_folder);
    if (!info.isDir() || !info.isWritable()) {
        fail(QStringLiteral("cannot write to the snapshot folder ") + m_folder);
        return;
    }
    Snapshotter::setPreselectSnippetID(SnapshotSampleLibrary::seed(m_store, m_siteSet));
    next();
}

void SnapshotRun::fail(const QString &error)
{
    if (m_error.isEmpty())
        m_error = error;
    if (m_next == 0 && !m_finished) {
        // Nothing started yet: end here, without a single file.
        m_finished = true;
        QTimer::singleShot(0, this, [this] { Q_EMIT finished(m_error); });
    }
}

void SnapshotRun::next()
{
    if (m_next >= m_shots.size()) {
        finish();
        return;
    }
    const SnapshotShot shot = m_shots.at(m_next++);
    m_appearance.setPalette(shot.palette);
    m_appearance.setTheme(shot.theme);
    m_loc.setLanguage(shot.language);
    render(shot);
}

void SnapshotRun::render(const SnapshotShot &shot)
{
    switch (shot.window.kind) {
    case SnapshotShot::Kind::main:
        m_window = makeManagerWindow(shot.window);
        if (!m_window) {
            QTimer::singleShot(0, this, &SnapshotRun::next);
            return;
        }
        break;
    case SnapshotShot::Kind::onboarding:
        // No engine start, no keyboard test: the demonstration is drawn, nothing is run.
        m_ownedWindow = OnboardingWindow::make(m_store, m_loc, m_appearance, shot.window.step, shot.window.frozenAt,
                                               [] {}, OnboardingView::Services());
        m_window = m_ownedWindow.get();
        break;
    case SnapshotShot::Kind::quickAdd: {
        auto *window = new QuickAddWindow(m_store, m_loc, m_appearance,
                                          m_loc.localized(QStringLiteral("snapshot.quickAddText")),
                                          [](const Snippet &) {}, PanelActivation());
        // Sized by itself: the form's width and fitting height under its title strip.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        m_ownedWindow.reset(window);
        m_window = window;
        break;
    }
    case SnapshotShot::Kind::inlineSearch:
        if (InlineSearchPanel *open = InlineSearchPanel::panel(); open && open->isVisible())
            open->close();
        else
            InlineSearchPanel::open(m_store, m_loc, m_appearance, PanelActivation(),
                                    [](const Snippet &, const std::optional<Platform::FrontApplication> &) {});
        m_window = InlineSearchPanel::panel();
        if (!m_window) {
            QTimer::singleShot(0, this, &SnapshotRun::next);
            return;
        }
        break;
    case SnapshotShot::Kind::fillIn:
        m_window = FillInPanel::present(shot.language == AppLanguage::en ? QStringLiteral("Signature")
                                                                         : QStringLiteral("Firma"),
                                        fillInFields(shot.language), m_loc,
                                        [](const std::optional<MacroParser::FillValues> &) {}, PanelActivation());
        break;
    }
    // The run draws offscreen (see main), where nothing is raised or activated: each window is
    // drawn where it stands, out of the way of the others.
    m_window->move(offScreen);
    m_window->show();
    m_window->move(offScreen);
    QTimer::singleShot(m_captureDelay, this, [this, shot] { capture(shot); });
}

QWidget *SnapshotRun::makeManagerWindow(const SnapshotShot::Window &shown)
{
    if (!m_manager.keyboardAccess)
        return nullptr;
    auto *window = new QMainWindow;
    m_ownedWindow.reset(window);
    // A page state of the shot's own: the library, or the settings page on the shot's tab. It
    // goes with the window.
    auto *state = new MainWindowState(window);
    const std::optional<SettingsTab> tab =
        shown.settingsTab ? SettingsTabs::fromRawValue(*shown.settingsTab) : std::nullopt;
    state->setInitialSettingsTab(tab.value_or(SettingsTab::general));
    state->setShowingSettings(tab.has_value());
    window->setWindowTitle(m_loc.localized(managerTitleKey));
    WindowChrome::applyEmptyToolbar(window, managerToolbarIdentifier);
    auto *manager = new ManagerView(m_store, m_loc, m_appearance, *state, *m_manager.keyboardAccess, window);
    if (m_manager.settingsPage) {
        manager->setSettingsPageFactory(
            [page = m_manager.settingsPage, state](QWidget *parent, std::function<void()> back) {
                return page(parent, std::move(back), state->initialSettingsTab());
            });
    }
    window->setCentralWidget(manager);
    // The library page opens on the sample snippet the documentation talks about.
    if (auto *snippets = qobject_cast<SnippetsTab *>(manager->page()))
        snippets->selectSnippet(Snapshotter::preselectSnippetID());
    window->resize(shown.size);
    return window;
}

void SnapshotRun::capture(const SnapshotShot &shot)
{
    if (m_window) {
        const bool palette = shot.window.kind == SnapshotShot::Kind::inlineSearch;
        const QByteArray data = SnapshotPicture::png(
            SnapshotPicture::picture(m_window, palette ? std::nullopt : std::optional<qreal>(windowCornerRadius)));
        if (data.isEmpty())
            fail(QStringLiteral("cannot capture the window of ") + shot.name);
        else
            write(shot.name + QStringLiteral(".png"), data);
    }
    putAway(shot);
    next();
}

void SnapshotRun::putAway(const SnapshotShot &)
{
    if (m_window)
        m_window->hide();
    if (InlineSearchPanel *open = InlineSearchPanel::panel())
        open->close();
    if (m_window && !m_ownedWindow)
        m_window->close();
    m_window = nullptr;
    m_ownedWindow.reset();
}

void SnapshotRun::finish()
{
    if (m_menuDump)
        write(menuDumpFileName, m_menuDump().toUtf8());
    write(menuIconsFileName, SnapshotPicture::png(SnapshotPicture::trayIcons()));
    m_finished = true;
    Q_EMIT finished(m_error);
}

void SnapshotRun::write(const QString &fileName, const QByteArray &data)
{
    const QString path = QDir(m_folder).filePath(fileName);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        fail(QStringLiteral("cannot write ") + path + QStringLiteral(": ") + file.errorString());
}
