#include "SettingsFixture.h"

#include "UI/Contrast.h"
#include "UI/ControlStyle.h"
#include "WidgetPixels.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

using SettingsLook = SettingsFixture;

// A page tall enough for its column shows no scroll bar, even where the column has wrapped hints
// (a long language makes the most of them).
TEST_F(SettingsLook, NoScrollBarWhenTheColumnFits)
{
    loc.setLanguage(*AppLanguage::fromRawValue(QStringLiteral("de")));
    for (const SettingsTab tab : SettingsTabs::allCases()) {
        open(tab);
        auto *scroll = find<QScrollArea>(QStringLiteral("settingsScroll"));
        page->resize(900, 2400);
        QCoreApplication::processEvents();
        ASSERT_FALSE(scroll->verticalScrollBar()->isVisible());
        QWidget *holder = scroll->widget();
        const int needed = holder->heightForWidth(scroll->viewport()->width());
        const int around = page->height() - scroll->viewport()->height();
        page->resize(900, around + needed + 2);
        QCoreApplication::processEvents();
        EXPECT_FALSE(scroll->verticalScrollBar()->isVisible())
            << SettingsTabs::rawValue(tab).toStdString() << ": a bar for " << scroll->verticalScrollBar()->maximum()
            << " px with the column needing " << needed << " px";
    }
}

// In every palette, light and dark, the edges of the page's button, pop-up and field and its
// scroll bar's handle stand out from what they sit on by 3:1.
TEST_F(SettingsLook, ControlsStandOutFromTheirSurface)
{
    for (const bool dark : {false, true}) {
        ApplicationAppearance::instance()->setForced(dark ? ApplicationAppearance::Forced::dark
                                                          : ApplicationAppearance::Forced::light);
        for (const PaletteID id : PaletteIDs::allCases()) {
            appearance.setPalette(id);
            access.setAvailability(Platform::InputAccessService::Availability::waylandSession);
            open(SettingsTab::general);
            QCoreApplication::processEvents();
            const QImage image = renderOver(page.get(), Qt::magenta);
            const auto edge = [&](QWidget *widget, QPoint point, QPoint outward) {
                const QPoint at = widget->mapTo(page.get(), point);
                return Contrast::ratio(image.pixelColor(at), image.pixelColor(at + outward));
            };
            const std::string look = PaletteIDs::rawValue(id).toStdString() + (dark ? " dark" : " light");
            auto *button = find<QPushButton>(QStringLiteral("settings.permission.openSettings"));
            auto *languages = find<QComboBox>(QStringLiteral("settings.language.header"));
            auto *prefix = find<QLineEdit>(QStringLiteral("settings.prefix.character"));
            ASSERT_TRUE(button && languages && prefix);
            EXPECT_GE(edge(button, QPoint(0, button->height() / 2), QPoint(-3, 0)), Contrast::controlMinimum)
                << look << ": the button's edge";
            EXPECT_GE(edge(languages, QPoint(languages->width() / 2, 0), QPoint(0, -3)), Contrast::controlMinimum)
                << look << ": the pop-up's edge";
            EXPECT_GE(edge(prefix, QPoint(0, prefix->height() / 2), QPoint(-3, 0)), Contrast::controlMinimum)
                << look << ": the field's edge";
            QScrollBar *bar = find<QScrollArea>(QStringLiteral("settingsScroll"))->verticalScrollBar();
            ASSERT_TRUE(bar->isVisible()) << look;
            const QPoint middle(bar->width() / 2, 40);
            EXPECT_GE(edge(bar, middle, QPoint(-(bar->width() / 2) - 2, 0)), Contrast::controlMinimum)
                << look << ": the scroll bar's handle";
        }
    }
    ApplicationAppearance::instance()->setForced(ApplicationAppearance::Forced::light);
}

} // namespace
