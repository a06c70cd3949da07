#include "Snapshot/SnapshotPicture.h"
#include "Snapshot/SnapshotRun.h"
#include "Snapshot/SnapshotSampleLibrary.h"
#include "Snapshot/SnapshotShot.h"
#include "Snapshot/Snapshotter.h"
#include "Support/SnapshotMode.h"

#include "LibraryPageFixture.h"
#include "Menus/TrayController.h"
#include "Platform/Fake/FakeKeyboardLayoutService.h"
#include "Settings/SettingsView.h"
#include "UI/AppearanceSettings.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Sets an environment variable for one scope, restoring what was there.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char *name, const std::optional<QByteArray> &value)
        : m_name(name)
        , m_before(qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt)
    {
        set(value);
    }
    ~ScopedEnvironment() { set(m_before); }

private:
    void set(const std::optional<QByteArray> &value)
    {
        if (value)
            qputenv(m_name, *value);
        else
            qunsetenv(m_name);
    }

    const char *m_name;
    std::optional<QByteArray> m_before;
};

QStringList names(const QList<SnapshotShot> &shots)
{
    QStringList result;
    for (const SnapshotShot &shot : shots)
        result.append(shot.name);
    return result;
}

TEST(Snapshotter, SwitchesComeFromTheEnvironment)
{
    {
        ScopedEnvironment dir(SnapshotMode::outputDirEnvKey, QByteArray());
        EXPECT_FALSE(SnapshotMode::isActive());
        EXPECT_FALSE(Snapshotter::outputDirectory());
    }
    {
        ScopedEnvironment dir(SnapshotMode::outputDirEnvKey, std::nullopt);
        EXPECT_FALSE(SnapshotMode::isActive());
    }
    {
        ScopedEnvironment dir(SnapshotMode::outputDirEnvKey, QByteArray("shots/today"));
        EXPECT_TRUE(SnapshotMode::isActive());
        EXPECT_EQ(Snapshotter::outputDirectory(), QDir::current().absoluteFilePath(QStringLiteral("shots/today")));
    }
    const struct {
        std::optional<QByteArray> value;
        bool site;
    } sets[] = {{QByteArray("site"), true}, {QByteArray("Site"), false}, {QByteArray(""), false}, {std::nullopt, false}};
    for (const auto &c : sets) {
        ScopedEnvironment set(Snapshotter::setEnvKey, c.value);
        EXPECT_EQ(Snapshotter::isSiteSet(), c.site) << c.value.value_or("(unset)").constData();
    }
    const struct {
        std::optional<QByteArray> value;
        std::optional<AppLanguage> language;
    } languages[] = {{QByteArray("pt-BR"), AppLanguage::ptBR},
                     {QByteArray("de"), AppLanguage::de},
                     {QByteArray("system"), AppLanguage::system},
                     {QByteArray("DE"), std::nullopt},
                     {QByteArray("xx"), std::nullopt},
                     {std::nullopt, std::nullopt}};
    for (const auto &c : languages) {
        ScopedEnvironment language(Snapshotter::languageEnvKey, c.value);
        EXPECT_EQ(Snapshotter::languageOverride(), c.language) << c.value.value_or("(unset)").constData();
    }
}

TEST(SnapshotShots, ListsHoldEveryWindowInRunOrder)
{
    const QList<SnapshotShot> shots = SnapshotShots::defaultShots();
    EXPECT_EQ(names(shots),
              (QStringList{QStringLiteral("01-library-calamaio-light-it"), QStringLiteral("02-library-calamaio-dark-it"),
                           QStringLiteral("03-library-brick-light-en"), QStringLiteral("11-library-brick-dark-it"),
                           QStringLiteral("04-library-petalo-dark-it"),
                           QStringLiteral("05-settings-general-calamaio-light-it"),
                           QStringLiteral("10-settings-shortcuts-brick-light-it"),
                           QStringLiteral("06-settings-sync-watercolour-dark-en"),
                           QStringLiteral("16-settings-appearance-watercolour-dark-it"),
                           QStringLiteral("17-settings-about-calamaio-light-it"),
                           QStringLiteral("07-quickadd-blackandwhite-light-it"), QStringLiteral("08-onboarding-calamaio-light-it"),
                           QStringLiteral("12-onboarding-welcome-watercolour-dark-it"),
                           QStringLiteral("13-onboarding-demo-date-watercolour-dark-it"),
                           QStringLiteral("14-onboarding-demo-field-watercolour-dark-it"),
                           QStringLiteral("15-onboarding-demo-form-calamaio-light-en"),
                           QStringLiteral("19-search-palette-calamaio-light-it"),
                           QStringLiteral("20-fill-in-fields-petalo-dark-it")}));
    // The manager window's shots: the library without a tab, each settings page on its tab.
    EXPECT_EQ(shots.at(0).window.kind, SnapshotShot::Kind::main);
    EXPECT_FALSE(shots.at(0).window.settingsTab);
    EXPECT_EQ(shots.at(0).window.size, QSize(1100, 700));
    EXPECT_EQ(shots.at(5).window.settingsTab, QStringLiteral("general"));
    EXPECT_EQ(shots.at(5).window.size, QSize(1100, 1500));
    EXPECT_EQ(shots.at(9).window.settingsTab, QStringLiteral("about"));
    EXPECT_EQ(shots.at(9).window.size, QSize(1100, 900));

    const QList<SnapshotShot> site = SnapshotShots::siteShots();
    ASSERT_EQ(site.size(), 26);
    EXPECT_EQ(site.at(0).name, QStringLiteral("ortix-expander-01-library-light"));
    EXPECT_EQ(site.at(3).name, QStringLiteral("ortix-expander-02-settings-general-dark"));
    EXPECT_EQ(site.at(3).window.settingsTab, QStringLiteral("general"));
    EXPECT_EQ(site.at(3).window.size, QSize(1100, 760));
    EXPECT_EQ(site.at(12).name, QStringLiteral("ortix-expander-07-quick-add-light"));
    EXPECT_EQ(site.at(13).name, QStringLiteral("ortix-expander-07-quick-add-dark"));
    EXPECT_EQ(site.at(25).name, QStringLiteral("ortix-expander-13-onboarding-demo-form-dark"));
    for (const SnapshotShot &shot : site) {
        EXPECT_EQ(shot.palette, PaletteID::watercolour);
        EXPECT_EQ(shot.language, AppLanguage::en);
    }
    EXPECT_EQ(site.at(23).window.frozenAt, SnapshotShots::demoFieldAt);
    EXPECT_EQ(site.at(23).window.step, 3);
}

TEST(SnapshotShots, ALanguageOverrideRenamesEveryShot)
{
    SnapshotShot shot{QStringLiteral("01-library-calamaio-light-it"), PaletteID::calamaio, ThemeChoice::light, AppLanguage::it, {}};
    const struct {
        const char *name;
        AppLanguage own;
        AppLanguage to;
        const char *expected;
    } cases[] = {
        {"01-library-calamaio-light-it", AppLanguage::it, AppLanguage::ptBR, "01-library-calamaio-light-pt-BR"},
        {"03-library-brick-light-en", AppLanguage::en, AppLanguage::de, "03-library-brick-light-de"},
        {"ortix-expander-01-library-light", AppLanguage::en, AppLanguage::de, "ortix-expander-01-library-light-de"},
        {"03-library-brick-light-en", AppLanguage::en, AppLanguage::en, "03-library-brick-light-en"},
    };
    for (const auto &c : cases) {
        shot.name = QString::fromLatin1(c.name);
        shot.language = c.own;
        const SnapshotShot renamed = SnapshotShots::inLanguage(shot, c.to);
        EXPECT_EQ(renamed.name, QString::fromLatin1(c.expected));
        EXPECT_EQ(renamed.language, c.to);
        EXPECT_EQ(renamed.palette, shot.palette);
        EXPECT_EQ(renamed.window, shot.window);
    }
}

class SnapshotSampleLibraryTest : public LibraryFixture
{
};

TEST_F(SnapshotSampleLibraryTest, AnEmptyLibraryGetsTheSampleInItsLanguage)
{
    for (const bool english : {false, true}) {
        store.setGroups({});
        const std::optional<QUuid> selected = SnapshotSampleLibrary::seed(store, english);
        const QList<SnippetGroup> &groups = store.groups();
        ASSERT_EQ(groups.size(), 3);
        EXPECT_EQ(groups.at(1).prefix, QStringLiteral(";"));
        EXPECT_FALSE(groups.at(0).prefix);
        int snippets = 0;
        for (const SnippetGroup &group : groups)
            snippets += int(group.snippets.size());
        EXPECT_EQ(snippets, 7);
        EXPECT_EQ(groups.at(0).snippets.at(0).abbreviation, english ? QStringLiteral("sig") : QStringLiteral("firma"));
        EXPECT_TRUE(groups.at(0).snippets.at(0).adaptCase);
        EXPECT_FALSE(groups.at(0).snippets.at(1).adaptCase);
        EXPECT_EQ(groups.at(1).name, english ? QStringLiteral("Forms") : QStringLiteral("Moduli"));
        EXPECT_EQ(selected, groups.at(0).snippets.at(0).id);
    }
}

TEST_F(SnapshotSampleLibraryTest, ALibraryWithGroupsIsLeftAlone)
{
    const SnippetGroup mine = named(QStringLiteral("Mine"), {modified(QStringLiteral("hi"), 1)});
    store.setGroups({mine});
    EXPECT_EQ(SnapshotSampleLibrary::seed(store, false), mine.snippets.first().id);
    EXPECT_EQ(store.groups(), QList<SnippetGroup>{mine});
    store.setGroups({named(QStringLiteral("Empty"), {})});
    EXPECT_EQ(SnapshotSampleLibrary::seed(store, true), std::nullopt);
}

// The strip shows the icons exactly as the tray draws them, each on a panel of either shade.
TEST(SnapshotPicture, TheIconStripShowsEachIconOnBothShades)
{
    const QImage strip = SnapshotPicture::trayIcons();
    ASSERT_EQ(strip.size(), QSize(408, 224));
    // White levels 0.93 and 0.16, opaque.
    const QColor light(237, 237, 237);
    const QColor dark(41, 41, 41);
    EXPECT_EQ(strip.pixelColor(1, 1), light);
    EXPECT_EQ(strip.pixelColor(1, 222), dark);
    const struct {
        bool paused;
        bool warning;
    } icons[] = {{false, false}, {true, false}, {false, true}};
    for (const bool darkRow : {false, true}) {
        const QColor background = darkRow ? dark : light;
        for (int cell = 0; cell < 3; ++cell) {
            const QPoint origin((34 * cell + 6) * 4, ((darkRow ? 28 : 0) + 3) * 4);
            // The icon untinted, laid on the row's background as a panel would.
            QImage expected(QSize(22, 22) * 4, QImage::Format_ARGB32_Premultiplied);
            expected.fill(background);
            {
                QImage icon = TrayController::icon(icons[cell].paused, icons[cell].warning, darkRow, 4);
                icon.setDevicePixelRatio(1.0);
                QPainter painter(&expected);
                painter.drawImage(0, 0, icon);
            }
            int differing = 0;
            for (int y = 0; y < expected.height(); ++y)
                for (int x = 0; x < expected.width(); ++x)
                    differing += strip.pixel(origin + QPoint(x, y)) != expected.pixel(x, y) ? 1 : 0;
            EXPECT_EQ(differing, 0) << "cell " << cell << (darkRow ? " dark" : " light");
            EXPECT_EQ(strip.pixelColor(origin + QPoint(-16, 40)), background);
        }
    }
    EXPECT_FALSE(SnapshotPicture::png(strip).isEmpty());
}

TEST(SnapshotPicture, RoundedCornersAreTransparent)
{
    QWidget widget;
    widget.setAutoFillBackground(true);
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, Qt::red);
    widget.setPalette(palette);
    widget.resize(200, 120);
    const QImage rounded = SnapshotPicture::picture(&widget, 26);
    ASSERT_EQ(rounded.size(), QSize(200, 120));
    EXPECT_EQ(rounded.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(rounded.pixelColor(100, 60), QColor(Qt::red));
    EXPECT_EQ(SnapshotPicture::picture(&widget, std::nullopt).pixelColor(0, 0), QColor(Qt::red));
}

class SnapshotRunTest : public LibraryPageFixture
{
protected:
    // The manager window's parts as the program gives them, noting each settings tab made.
    Snapshotter::ManagerParts managerParts()
    {
        Snapshotter::ManagerParts parts;
        parts.keyboardAccess = &monitor;
        parts.settingsPage = [this](QWidget *parent, std::function<void()> back, SettingsTab tab) -> QWidget * {
            tabsMade.append(tab);
            return new SettingsView(SettingsView::Services{store, loc, appearance, layout, &access, nullptr, nullptr, QString()},
                                    std::move(back), tab, parent);
        };
        return parts;
    }

    QString finish(SnapshotRun &run)
    {
        QSignalSpy done(&run, &SnapshotRun::finished);
        run.setCaptureDelay(std::chrono::milliseconds(1));
        run.start();
        // Events pumped by hand: another test of the suite may have asked the application to
        // quit, which ends the first nested event loop a spy's wait() would start.
        for (QDeadlineTimer deadline(60000); done.isEmpty() && !deadline.hasExpired();)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_FALSE(done.isEmpty());
        return done.isEmpty() ? QStringLiteral("(never finished)") : done.first().first().toString();
    }

    Platform::FakeKeyboardLayoutService layout;
    QList<SettingsTab> tabsMade;
    QTemporaryDir output;
};

TEST_F(SnapshotRunTest, WritesEveryShotTheDumpAndTheIconsInTheShotsLanguage)
{
    const QString folder = output.filePath(QStringLiteral("deeper/shots"));
    SnapshotRun run(store, loc, appearance, folder, false, AppLanguage::de, [] { return QStringLiteral("Ortix\n———\n"); });
    run.setManagerParts(managerParts());
    EXPECT_EQ(finish(run), QString());
    QStringList expected;
    for (const SnapshotShot &shot : run.shots()) {
        EXPECT_TRUE(shot.name.endsWith(QStringLiteral("-de"))) << shot.name.toStdString();
        expected.append(shot.name + QStringLiteral(".png"));
    }
    expected << SnapshotRun::menuDumpFileName << SnapshotRun::menuIconsFileName;
    expected.sort();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), expected);
    QFile dump(QDir(folder).filePath(SnapshotRun::menuDumpFileName));
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(dump.readAll()), QStringLiteral("Ortix\n———\n"));
    // The last shot's language stays set, in the run's own defaults.
    EXPECT_EQ(loc.language(), AppLanguage::de);
    EXPECT_EQ(store.groups().size(), 3);
    EXPECT_EQ(Snapshotter::preselectSnippetID(), store.groups().first().snippets.first().id);
    const QImage onboarding(QDir(folder).filePath(QStringLiteral("08-onboarding-calamaio-light-de.png")));
    EXPECT_EQ(onboarding.size(), QSize(640, 612));
    // The manager window at each shot's size, its settings page made once per settings shot on
    // that shot's tab.
    EXPECT_EQ(QImage(QDir(folder).filePath(QStringLiteral("01-library-calamaio-light-de.png"))).size(), QSize(1100, 700));
    EXPECT_EQ(QImage(QDir(folder).filePath(QStringLiteral("17-settings-about-calamaio-light-de.png"))).size(),
              QSize(1100, 900));
    EXPECT_EQ(tabsMade, (QList<SettingsTab>{SettingsTab::general, SettingsTab::shortcuts, SettingsTab::sync,
                                            SettingsTab::appearance, SettingsTab::about}));
}

// Without the keyboard-access monitor there is no manager window to show: its shots are skipped
// and the rest are written.
TEST_F(SnapshotRunTest, WithoutTheManagerPartsTheManagerShotsAreSkipped)
{
    const QString folder = output.filePath(QStringLiteral("shots"));
    SnapshotRun run(store, loc, appearance, folder, true, std::nullopt, {});
    EXPECT_EQ(finish(run), QString());
    const QStringList written = QDir(folder).entryList(QDir::Files, QDir::Name);
    EXPECT_FALSE(written.contains(QStringLiteral("ortix-expander-01-library-light.png")));
    EXPECT_TRUE(written.contains(QStringLiteral("ortix-expander-07-quick-add-light.png")));
    EXPECT_TRUE(tabsMade.isEmpty());
}

TEST_F(SnapshotRunTest, AFolderThatCannotBeMadeEndsTheRunWithAnError)
{
    QFile blocker(output.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SnapshotRun run(store, loc, appearance, blocker.fileName() + QStringLiteral("/shots"), false, std::nullopt, {});
    const QString error = finish(run);
    EXPECT_TRUE(error.startsWith(QStringLiteral("cannot make the snapshot folder"))) << error.toStdString();
    EXPECT_TRUE(store.groups().isEmpty());
}

} // namespace
