#include "Onboarding/OnboardingDemoFrame.h"
#include "Onboarding/OnboardingDemoView.h"

#include "LibraryFixture.h"
#include "UI/AppearanceSettings.h"
#include "UI/ApplicationAppearance.h"
#include "UI/Palette.h"
#include "UI/Typography.h"
#include "WidgetPixels.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

using namespace OnboardingDemoFrame;

TEST(OnboardingDemoFrame, TimeMapsToSceneAndSecondsIntoIt)
{
    const struct {
        double t;
        bool reduceMotion;
        Scene scene;
        double local;
    } cases[] = {
        {0, false, Scene::date, 0},
        {6.5, false, Scene::date, 6.5},
        {10.6, false, Scene::field, 3.6},
        {18.9, false, Scene::form, 4.9},
        {21.0, false, Scene::date, 0},
        {42.5, false, Scene::date, 0.5},
        {6.5, true, Scene::date, 7},
        {18.9, true, Scene::form, 7},
        // Below zero (a frozen instant given as such, a clock set back) and NaN draw the start.
        {-3, false, Scene::date, 0},
        {-15, true, Scene::date, 7},
        {std::numeric_limits<double>::quiet_NaN(), false, Scene::date, 0},
        {std::numeric_limits<double>::infinity(), false, Scene::date, 0},
    };
    for (const auto &c : cases) {
        const Timing timing = OnboardingDemoFrame::timing(c.t, c.reduceMotion);
        EXPECT_EQ(timing.scene, c.scene) << c.t;
        EXPECT_NEAR(timing.local, c.local, 1e-9) << c.t;
        EXPECT_GE(timing.local, 0) << c.t;
    }
}

TEST(OnboardingDemoFrame, DateSceneTypesOneCharacterEveryStepThenExpandsAndBlinks)
{
    const QString trigger = QStringLiteral("\\oggi");
    EXPECT_EQ(dateScene(0.59, trigger).typed, QString());
    EXPECT_TRUE(dateScene(0.59, trigger).caretShown);
    const struct {
        double at;
        const char *typed;
    } typing[] = {{0.60, "\\"}, {0.75, "\\"}, {0.76, "\\o"}, {0.92, "\\og"}, {1.08, "\\ogg"}, {1.24, "\\oggi"}, {1.89, "\\oggi"}};
    for (const auto &c : typing) {
        const DateState state = dateScene(c.at + 1e-9, trigger);
        EXPECT_FALSE(state.expanded) << c.at;
        EXPECT_EQ(state.typed, QString::fromUtf8(c.typed)) << c.at;
        EXPECT_TRUE(state.caretShown) << c.at;
    }
    EXPECT_NEAR(dateExpansionTime(trigger), 1.90, 1e-9);
    const struct {
        double at;
        bool caret;
    } blink[] = {{1.90, false}, {1.99, false}, {2.0, true}, {2.49, true}, {2.5, false}, {2.99, false}, {3.0, true}, {6.5, false}, {7.0, true}};
    for (const auto &c : blink) {
        const DateState state = dateScene(c.at + 1e-9, trigger);
        EXPECT_TRUE(state.expanded) << c.at;
        EXPECT_EQ(state.caretShown, c.caret) << c.at;
    }
}

TEST(OnboardingDemoFrame, FieldSceneOpensThePanelTypesTheNameAndKeepsThePanelAfterTheExpansion)
{
    const QString trigger = QStringLiteral("\\firma");  // 6 characters
    const QString name = QStringLiteral("Anna Rossi!");  // 11 characters
    const FieldMoments moments = fieldMoments(trigger, name);
    EXPECT_NEAR(moments.panel, 1.86, 1e-9);
    EXPECT_NEAR(moments.nameStart, 2.36, 1e-9);
    EXPECT_NEAR(moments.expansion, 4.05, 1e-9);

    const FieldState typing = fieldScene(1.0, trigger, name);
    EXPECT_EQ(typing.typed, QStringLiteral("\\fir"));
    EXPECT_FALSE(typing.panelShown);
    EXPECT_TRUE(typing.caretShown);

    const FieldState frozen = fieldScene(3.6, trigger, name);
    EXPECT_TRUE(frozen.panelShown);
    EXPECT_EQ(frozen.name, name);
    EXPECT_FALSE(frozen.caretShown);
    EXPECT_FALSE(frozen.expanded);

    const FieldState partly = fieldScene(2.36 + 0.09 * 3 + 1e-9, trigger, name);
    EXPECT_EQ(partly.name, QStringLiteral("Anna"));

    const FieldState done = fieldScene(6.99, trigger, name);
    EXPECT_TRUE(done.expanded);
    EXPECT_TRUE(done.panelShown);
    EXPECT_TRUE(done.caretShown);
    EXPECT_EQ(done.name, name);
}

TEST(OnboardingDemoFrame, FormSceneFillsTabsAndSends)
{
    const QString trigger = QStringLiteral("\\form");  // 5 characters
    const QString name = QStringLiteral("Anna Smith");
    const FormMoments m = formMoments(trigger);
    EXPECT_NEAR(m.nameFilled, 1.8, 1e-9);
    EXPECT_NEAR(m.tab, 2.3, 1e-9);
    EXPECT_NEAR(m.emailFilled, 2.6, 1e-9);
    EXPECT_NEAR(m.returnKey, 3.4, 1e-9);
    EXPECT_NEAR(m.sent, 3.9, 1e-9);

    const FormState typing = formScene(1.0, trigger, name);
    EXPECT_EQ(typing.nameValue, QStringLiteral("\\for"));
    EXPECT_TRUE(typing.nameFocused);
    EXPECT_FALSE(typing.emailShown);

    const FormState tab = formScene(2.5, trigger, name);
    EXPECT_EQ(tab.nameValue, name);
    EXPECT_TRUE(tab.tabLit);
    EXPECT_FALSE(tab.returnLit);
    EXPECT_TRUE(tab.emailFocused);
    EXPECT_FALSE(tab.nameFocused);
    EXPECT_FALSE(tab.emailShown);

    const FormState enter = formScene(3.5, trigger, name);
    EXPECT_TRUE(enter.emailShown);
    EXPECT_TRUE(enter.returnLit);
    EXPECT_FALSE(enter.tabLit);

    const FormState sent = formScene(4.9, trigger, name);
    EXPECT_TRUE(sent.sent);
    EXPECT_TRUE(sent.emailShown);
    EXPECT_FALSE(sent.nameFocused);
    EXPECT_FALSE(sent.emailFocused);
    EXPECT_FALSE(sent.tabLit);
    EXPECT_FALSE(sent.returnLit);

    // The end state lights Return only when its moment falls in the last 0.6 s of the scene.
    EXPECT_FALSE(formScene(7, trigger, name).returnLit);
    EXPECT_TRUE(formScene(7, QString(26, u'x'), name).returnLit);
    EXPECT_FALSE(formScene(7, QString(28, u'x'), name).returnLit);
}

TEST(OnboardingDemoFrame, EmptyTextsTypeNothingAndNeverFail)
{
    EXPECT_EQ(typed(QString(), 0.5, 0.16, 3.0), QString());
    EXPECT_EQ(typed(QStringLiteral("ab"), 0.5, 0.16, 100.0), QStringLiteral("ab"));
    const FieldState field = fieldScene(3.0, QString(), QString());
    EXPECT_TRUE(field.panelShown);
    EXPECT_EQ(field.name, QString());
    EXPECT_TRUE(formScene(3.2, QString(), QString()).sent);
    // A character made of several code points is typed at once.
    EXPECT_EQ(typed(QStringLiteral("e\u0301x"), 0, 1, 0.5), QStringLiteral("e\u0301"));
}

class OnboardingDemoViewTest : public LibraryFixture
{
protected:
    OnboardingDemoViewTest()
        : appearance(defaults())
    {
        Typography::installApplicationFont();
        ApplicationAppearance::instance()->setForced(ApplicationAppearance::Forced::light);
    }

    std::unique_ptr<OnboardingDemoView> make(std::optional<double> frozenAt, bool reduceMotion = false)
    {
        auto view = std::make_unique<OnboardingDemoView>(store, loc, appearance, frozenAt, reduceMotion);
        image = renderOver(view.get(), background);
        return view;
    }

    QColor at(const QPointF &point) const { return image.pixelColor(point.toPoint()); }
    // A point inside a rounded part, clear of its text and its rounded ends.
    static QPointF insideLeft(const QRectF &rect) { return QPointF(rect.left() + rect.height() / 2 + 1, rect.top() + 3); }

    QColor ink() const { return Palette::named(appearance.palette()).ink.resolved(); }

    AppearanceSettings appearance;
    const QColor background = QColor(250, 0, 250);
    QImage image;
};

TEST_F(OnboardingDemoViewTest, FrozenFramesShowTheirSceneTabAndParts)
{
    const Palette palette = Palette::named(appearance.palette());
    {
        auto view = make(6.5);
        const auto &g = view->lastGeometry();
        EXPECT_TRUE(near(at(insideLeft(g.tabs[0])), ink())) << describe(at(insideLeft(g.tabs[0])));
        EXPECT_TRUE(near(at(insideLeft(g.tabs[1])), background));
        EXPECT_TRUE(g.panel.isNull());
        // Expanded, and the caret in its off half-second.
        EXPECT_FALSE(near(at(g.caret.center()), ink()));
        EXPECT_TRUE(near(at(g.card.topLeft() + QPointF(20, 4)), palette.field.resolved()));
    }
    {
        auto view = make(10.6);
        const auto &g = view->lastGeometry();
        EXPECT_TRUE(near(at(insideLeft(g.tabs[1])), ink()));
        EXPECT_TRUE(near(at(insideLeft(g.tabs[0])), background));
        ASSERT_FALSE(g.panel.isNull());
        EXPECT_TRUE(near(at(g.panel.topLeft() + QPointF(6, g.panel.height() - 20)), palette.sidebar.resolved()));
    }
    {
        auto view = make(18.9);
        const auto &g = view->lastGeometry();
        EXPECT_TRUE(near(at(insideLeft(g.tabs[2])), ink()));
        ASSERT_FALSE(g.tabKey.isNull());
        EXPECT_TRUE(near(at(g.tabKey.topLeft() + QPointF(4, 3)), palette.window.resolved()));
        EXPECT_TRUE(near(at(g.returnKey.topLeft() + QPointF(4, 3)), palette.window.resolved()));
    }
}

// The form's labels take the room they need in every language, and the fields line up.
TEST_F(OnboardingDemoViewTest, FormLabelsAreShownWholeInEveryLanguage)
{
    for (const AppLanguage language : {AppLanguage::en, AppLanguage::de, AppLanguage::ru, AppLanguage::ptBR}) {
        loc.setLanguage(language);
        auto view = make(18.9);
        const QStringList expected{loc.localized(QStringLiteral("onboarding.demo.form.name")),
                                   loc.localized(QStringLiteral("onboarding.demo.form.email"))};
        EXPECT_EQ(view->lastGeometry().formLabels, expected) << language.rawValue().toStdString();
    }
    loc.setLanguage(AppLanguage::en);
}

TEST_F(OnboardingDemoViewTest, KeycapsLightAtTheirMoments)
{
    // The English form trigger is "\form": Tab lights from 2.3 s, Return from 3.4 s into the scene.
    {
        auto view = make(14 + 2.5);
        const auto &g = view->lastGeometry();
        EXPECT_TRUE(near(at(g.tabKey.center() + QPointF(0, g.tabKey.height() / 2 - 2)), ink()));
        EXPECT_TRUE(near(at(g.returnKey.topLeft() + QPointF(4, 3)), Palette::named(appearance.palette()).window.resolved()));
    }
    {
        auto view = make(14 + 3.6);
        const auto &g = view->lastGeometry();
        EXPECT_TRUE(near(at(g.returnKey.center() + QPointF(0, g.returnKey.height() / 2 - 2)), ink()));
    }
}

TEST_F(OnboardingDemoViewTest, ReducedMotionShowsEndStatesAndRefreshesOnceASecond)
{
    auto still = make(6.5, true);
    EXPECT_TRUE(near(at(still->lastGeometry().caret.center()), ink()));
    auto playing = std::make_unique<OnboardingDemoView>(store, loc, appearance, std::nullopt, false);
    ASSERT_NE(playing->refreshTimer(), nullptr);
    EXPECT_EQ(playing->refreshTimer()->interval(), 50);
    EXPECT_TRUE(playing->refreshTimer()->isActive());
    playing->setReduceMotion(true);
    EXPECT_EQ(playing->refreshTimer()->interval(), 1000);
    EXPECT_GE(playing->frameTime(), 0);
    EXPECT_EQ(still->refreshTimer(), nullptr);
}

TEST_F(OnboardingDemoViewTest, ANegativeFrozenTimeDrawsTheFirstInstant)
{
    auto view = make(-4.2);
    EXPECT_EQ(view->frameTime(), 0);
    EXPECT_TRUE(near(at(insideLeft(view->lastGeometry().tabs[0])), ink()));
    // Before the first character only the lead-in text and a steady caret show.
    EXPECT_TRUE(near(at(view->lastGeometry().caret.center()), ink()));
}

TEST_F(OnboardingDemoViewTest, TheTriggerFollowsThePrefix)
{
    AppSettings settings = store.settings();
    settings.prefix = QStringLiteral(";");
    store.setSettings(settings);
    auto view = make(0);
    EXPECT_EQ(view->trigger(QStringLiteral("onboarding.demo.abbr.date")), QStringLiteral(";today"));
    EXPECT_FALSE(view->todaysDate().isEmpty());
}

} // namespace
