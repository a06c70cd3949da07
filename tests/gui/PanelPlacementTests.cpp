#include "Localization/LocalizationManager.h"
#include "Panels/FillInPanel.h"
#include "Panels/InlineSearchPanel.h"
#include "Panels/QuickAddPanel.h"
#include "Store/Store.h"
#include "UI/AppearanceSettings.h"

#include "FloatingPanels.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

class PanelPlacementTest : public ::testing::Test
{
protected:
    PanelPlacementTest()
        : defaults(QStringLiteral("ortix.test"), folder.path())
        , store(folder.filePath(QStringLiteral("store.json")), defaults)
        , loc(defaults, LocalizationManager::resourceBundle(), [] { return QStringList{QStringLiteral("en")}; })
        , appearance(defaults)
    {
    }

    ~PanelPlacementTest() override { closeFloatingPanels(fillIn); }

    QTemporaryDir folder;
    UserDefaults defaults;
    Store store;
    LocalizationManager loc;
    AppearanceSettings appearance;
    QPointer<QWidget> fillIn;
};

// The three panels open on the screen the user works on, centred across; the palette sits a third
// of the way down so its list has room to grow, the two forms in the middle.
TEST_F(PanelPlacementTest, EachPanelOpensCentredAcrossTheScreen)
{
    const struct {
        const char *panel;
        std::function<QWidget *()> open;
        int heightDivisor;
    } cases[] = {
        {"search palette",
         [&] { return InlineSearchPanel::open(store, loc, appearance, PanelActivation{}, [](const Snippet &, const auto &) {}); }, 3},
        {"quick add", [&] { return QuickAddPanel::present(QStringLiteral("text"), store, loc, appearance, [](const Snippet &) {}); }, 2},
        {"fill-in",
         [&] {
             fillIn = FillInPanel::present(QStringLiteral("Letter"), {FillField{1, QStringLiteral("name"), FillField::Kind::Text{}, {}}},
                                           loc, [](const auto &) {});
             return fillIn.data();
         },
         2},
    };
    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    for (const auto &c : cases) {
        const QRect frame = c.open()->frameGeometry();
        EXPECT_LE(std::abs(frame.center().x() - visible.center().x()), 1) << c.panel;
        EXPECT_LE(std::abs(frame.center().y() - (visible.top() + visible.height() / c.heightDivisor)), 1) << c.panel;
    }
}

} // namespace
