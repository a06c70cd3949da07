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

} // namespace
