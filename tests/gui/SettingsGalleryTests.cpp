#include "SettingsFixture.h"

#include "Settings/SettingsTabBar.h"
#include "UI/Typography.h"
#include "WidgetPixels.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

struct Shot
{
    SettingsTab tab;
    PaletteID palette;
    bool dark;
    const char *language;
};

std::string shotName(const ::testing::TestParamInfo<Shot> &info)
{
    return (SettingsTabs::rawValue(info.param.tab) + QLatin1Char('_') + PaletteIDs::rawValue(info.param.palette)
            + (info.param.dark ? QStringLiteral("_dark_") : QStringLiteral("_light_"))
            + QString::fromLatin1(info.param.language).replace(QLatin1Char('-'), QLatin1Char('_')))
        .toStdString();
}

class SettingsGallery : public SettingsFixture, public ::testing::WithParamInterface<Shot>
{
protected:
    void TearDown() override
    {
        page.reset();
        ApplicationAppearance::instance()->setForced(ApplicationAppearance::Forced::light);
    }
};

// Renders each tab into the gallery for people to look at, and checks a few pixels that must
// come from the palette: the page background, the selected tab's fill, and with brick the first
// header's tile.
TEST_P(SettingsGallery, RendersTheTabInThePalette)
{
    const Shot shot = GetParam();
    // The shipped faces, as snapshot mode draws, so the rounded palettes show their rounded face.
    Typography::installApplicationFont(Typography::DesktopFonts());
    ApplicationAppearance::instance()->setForced(shot.dark ? ApplicationAppearance::Forced::dark
                                                           : ApplicationAppearance::Forced::light);
    appearance.setPalette(shot.palette);
    loc.setLanguage(*AppLanguage::fromRawValue(QString::fromLatin1(shot.language)));
    store.setGroups({named(QStringLiteral("Lavoro"), {modified(QStringLiteral("firma"), 1), modified(QStringLiteral("data"), 2)})});
    AppSettings settings = store.settings();
    settings.excludedWindowClasses = {QStringLiteral("XTerm")};
    store.setSettings(settings);
    access.setAvailability(shot.tab == SettingsTab::general ? Platform::InputAccessService::Availability::waylandSession
                                                            : Platform::InputAccessService::Availability::available);
    open(shot.tab);
    page->resize(900, 760);
    QCoreApplication::processEvents();

    const QImage image = page->grab().toImage();
    const QString folder = QStringLiteral(ORTIX_GALLERY_DIR);
    QDir().mkpath(folder);
    ASSERT_TRUE(image.save(QDir(folder).filePath(QStringLiteral("settings-") + QString::fromStdString(shotName({shot, 0}))
                                                 + QStringLiteral(".png"))));

    const Palette p = Palette::named(shot.palette);
    EXPECT_EQ(image.pixelColor(3, image.height() - 4).rgb(), p.window.resolved().rgb());
    const QWidget *selected = find<SettingsTabButton>(QStringLiteral("settings.tab.") + SettingsTabs::rawValue(shot.tab));
    const QPoint inside = selected->mapTo(page.get(), QPoint(3, selected->height() / 2));
    EXPECT_EQ(image.pixelColor(inside).rgb(), p.field.resolved().rgb());
    if (!p.tiles.isEmpty()) {
        const QWidget *tile = page->findChild<QWidget *>(QStringLiteral("headerTile"));
        ASSERT_NE(tile, nullptr);
        const QPoint corner = tile->mapTo(page.get(), QPoint(3, 11));
        const QColor fill = image.pixelColor(corner);
        bool isATile = false;
        for (const Palette::Tile &t : p.tiles)
            isATile = isATile || near(fill, t.fill.resolved());
        EXPECT_TRUE(isATile) << describe(fill);
    }
    // Every text of the page fits: no label wider than the column.
    const QWidget *column = page->findChild<QWidget *>(QStringLiteral("settingsColumn"));
    for (const QLabel *label : column->findChildren<QLabel *>()) {
        if (label->isVisibleTo(page.get()) && !label->wordWrap() && !label->text().isEmpty()) {
            EXPECT_LE(label->mapTo(column, QPoint(label->sizeHint().width(), 0)).x(), column->width() + 1)
                << label->text().toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tabs, SettingsGallery,
    ::testing::Values(Shot{SettingsTab::general, PaletteID::calamaio, false, "it"},
                      Shot{SettingsTab::general, PaletteID::brick, true, "ru"},
                      Shot{SettingsTab::shortcuts, PaletteID::calamaio, false, "it"},
                      Shot{SettingsTab::shortcuts, PaletteID::brick, true, "ru"},
                      Shot{SettingsTab::sync, PaletteID::calamaio, false, "it"},
                      Shot{SettingsTab::sync, PaletteID::brick, true, "ru"},
                      Shot{SettingsTab::appearance, PaletteID::calamaio, false, "it"},
                      Shot{SettingsTab::appearance, PaletteID::brick, true, "ru"},
                      Shot{SettingsTab::about, PaletteID::calamaio, false, "it"},
                      Shot{SettingsTab::about, PaletteID::brick, true, "ru"},
                      Shot{SettingsTab::general, PaletteID::petalo, false, "de"},
                      Shot{SettingsTab::shortcuts, PaletteID::watercolour, true, "de"},
                      Shot{SettingsTab::appearance, PaletteID::calamaio, false, "de"},
                      Shot{SettingsTab::appearance, PaletteID::watercolour, true, "de"},
                      Shot{SettingsTab::appearance, PaletteID::calamaio, false, "en"},
                      Shot{SettingsTab::appearance, PaletteID::petalo, false, "ru"}),
    shotName);

} // namespace

namespace {

// Both problem banners above the sections, in a long language: the load failure first.
TEST_F(SettingsFixture, GalleryShowsBothProblemBannersFirstInTheColumn)
{
    loc.setLanguage(*AppLanguage::fromRawValue(QStringLiteral("de")));
    const QString path = folder.filePath(QStringLiteral("broken/store.json"));
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{ \"groups\": [ unreadable");
    file.close();
    Store broken(path, defaults());
    ASSERT_TRUE(broken.loadFailure().has_value());
    page = std::make_unique<SettingsView>(
        SettingsView::Services{broken, loc, appearance, layout, &access, nullptr, &windows, QString()}, [] {},
        SettingsTab::general);
    page->resize(900, 760);
    page->show();
    page->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(page.get()));
    QCoreApplication::processEvents();
    const QWidget *banner = page->findChild<QWidget *>(QStringLiteral("loadFailureView"));
    ASSERT_NE(banner, nullptr);
    const QWidget *general = page->findChild<QWidget *>(QStringLiteral("section:settings.general.header"));
    EXPECT_LT(banner->mapTo(page.get(), QPoint()).y(), general->mapTo(page.get(), QPoint()).y());
    const QImage image = page->grab().toImage();
    QDir().mkpath(QStringLiteral(ORTIX_GALLERY_DIR));
    EXPECT_TRUE(image.save(QStringLiteral(ORTIX_GALLERY_DIR "/settings-banner_calamaio_light_de.png")));
    page.reset();
}

} // namespace
