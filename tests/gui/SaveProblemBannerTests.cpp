#include "LibraryPageFixture.h"
#include "SmallDisk.h"

#include "Library/ManagerView.h"
#include "Library/SaveProblemBanner.h"
#include "UI/ApplicationAppearance.h"
#include "UI/Palette.h"
#include "UI/PaletteID.h"
#include "UI/Typography.h"
#include "WidgetPixels.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The main window over a library on a small disk that the test fills up.
class SaveProblemTest : public LibraryPageFixture
{
protected:
    void SetUp() override
    {
        disk = std::make_unique<SmallDisk>(folder.filePath(QStringLiteral("disk")), 256 * 1024);
        ORTIX_REQUIRE_SMALL_DISK(*disk);
        onDisk = std::make_unique<Store>(disk->filePath(QStringLiteral("store.json")), defaults());
        view = std::make_unique<ManagerView>(*onDisk, loc, appearance, windowState, monitor);
        view->resize(1000, 640);
        view->show();
        banner = view->findChild<SaveProblemBanner *>();
        ASSERT_NE(banner, nullptr);
    }

    void TearDown() override
    {
        view.reset();
        onDisk.reset();
        disk.reset();
    }

    // An edit that the full disk cannot take, and the banner that says so.
    void failASave()
    {
        disk->fill();
        onDisk->addGroup(QString(20000, QLatin1Char('x')));
        ASSERT_TRUE(QTest::qWaitFor([&] { return banner->isVisible(); }, 5000));
    }

    std::unique_ptr<SmallDisk> disk;
    std::unique_ptr<Store> onDisk;
    std::unique_ptr<ManagerView> view;
    SaveProblemBanner *banner = nullptr;
};

TEST_F(SaveProblemTest, AFailedSaveIsShownOnBothPagesUntilASaveLands)
{
    EXPECT_FALSE(banner->isVisible());
    failASave();
    EXPECT_EQ(banner->title(), QStringLiteral("Your latest changes are not saved yet"));
    EXPECT_TRUE(banner->body().startsWith(QStringLiteral("The disk is full."))) << banner->body().toStdString();
    EXPECT_LT(banner->y(), view->page()->y());
    windowState.setShowingSettings(true);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_LT(banner->y(), view->page()->y());

    loc.setLanguage(AppLanguage::de);
    EXPECT_TRUE(banner->body().startsWith(QStringLiteral("Der Datenträger ist voll."))) << banner->body().toStdString();

    // With room again the button saves at once, and the banner goes.
    disk->makeRoom();
    banner->findChild<QPushButton *>(QStringLiteral("saveProblemRetry"))->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !banner->isVisible(); }, 5000));
    QFile saved(disk->filePath(QStringLiteral("store.json")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(StoreData::decode(saved.readAll()).groups.size(), 1);
}

struct Shot {
    bool dark;
    AppLanguage language;
};

std::string shotName(const ::testing::TestParamInfo<Shot> &shot)
{
    return std::string(shot.param.dark ? "dark_" : "light_") + shot.param.language.rawValue().toStdString();
}

class SaveProblemGallery : public SaveProblemTest, public ::testing::WithParamInterface<Shot>
{
protected:
    void SetUp() override
    {
        Typography::installApplicationFont();
        ApplicationAppearance::instance()->setForced(GetParam().dark ? ApplicationAppearance::Forced::dark
                                                                     : ApplicationAppearance::Forced::light);
        loc.setLanguage(GetParam().language);
        SaveProblemTest::SetUp();
    }

    void TearDown() override
    {
        SaveProblemTest::TearDown();
        ApplicationAppearance::instance()->setForced(ApplicationAppearance::Forced::none);
    }
};

TEST_P(SaveProblemGallery, RendersTheBannerWithItsTextsWhole)
{
    failASave();
    QCoreApplication::processEvents();
    const QImage image = renderOver(view.get(), Qt::magenta);
    const QString folder = QStringLiteral(ORTIX_GALLERY_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(image.save(folder + QStringLiteral("/library-save-problem-")
                           + (GetParam().dark ? QStringLiteral("dark-") : QStringLiteral("light-"))
                           + GetParam().language.rawValue() + QStringLiteral(".png")));
    const QPoint bar = banner->mapTo(view.get(), QPoint(banner->width() / 2, banner->height() - 1));
    EXPECT_TRUE(near(image.pixelColor(bar), Palette::named(appearance.palette()).warn.resolved(), 3));
    const auto *retry = banner->findChild<QPushButton *>(QStringLiteral("saveProblemRetry"));
    EXPECT_GE(retry->width(), retry->sizeHint().width()) << "the button is cut";
    for (const QLabel *label : banner->findChildren<QLabel *>()) {
        if (label->wordWrap() || label->text().isEmpty())
            continue;
        EXPECT_GE(label->width() + 1, label->fontMetrics().horizontalAdvance(label->text()))
            << "clipped: " << label->text().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Shots, SaveProblemGallery,
                         ::testing::Values(Shot{false, AppLanguage::en}, Shot{true, AppLanguage::de},
                                           Shot{false, AppLanguage::ru}),
                         shotName);

} // namespace
