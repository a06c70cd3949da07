#include "Panels/FillInFormView.h"
#include "Panels/FillInPanel.h"
#include "Panels/FillInPanelWindow.h"
#include "Localization/LocalizationManager.h"
#include "LogWatch.h"
#include "Platform/Fake/FakeFrontApplicationService.h"
#include "UI/ApplicationAppearance.h"
#include "UI/ControlStyle.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using Values = MacroParser::FillValues;

FillField textField(int id, const QString &name, const QString &defaultValue = {})
{
    return FillField{id, name, FillField::Kind::Text{}, defaultValue};
}

FillField areaField(int id, const QString &name, const QString &defaultValue = {})
{
    return FillField{id, name, FillField::Kind::Area{}, defaultValue};
}

FillField popupField(int id, const QString &name, const QStringList &options, const QString &defaultValue)
{
    return FillField{id, name, FillField::Kind::Popup{options}, defaultValue};
}

FillField partField(int id, const QString &name, const QString &defaultValue)
{
    return FillField{id, name, FillField::Kind::Part{}, defaultValue};
}

class FillInPanelTest : public ::testing::Test
{
protected:
    FillInPanelTest()
        : defaults(QStringLiteral("ortix.test"), config.path())
        , loc(defaults, LocalizationManager::resourceBundle(), [] { return QStringList{QStringLiteral("en")}; })
    {
    }

    ~FillInPanelTest() override
    {
        // A panel left open reports from the event loop when deleted; that must happen while
        // `outcomes` still exists.
        delete panel.data();
        QCoreApplication::processEvents();
    }

    // Opens a panel whose outcomes land in `outcomes`, and waits until it has the keyboard.
    QWidget *open(const QList<FillField> &fields, const QString &title = QStringLiteral("Letter"),
                  const PanelActivation &activation = {})
    {
        panel = FillInPanel::present(title, fields, loc, [this](const std::optional<Values> &values) {
            outcomes.append(values);
        }, activation);
        EXPECT_TRUE(QTest::qWaitForWindowActive(panel.data()));
        return panel.data();
    }

    template <typename Widget>
    Widget *control(int id) const
    {
        return panel->findChild<Widget *>(QStringLiteral("field-%1").arg(id));
    }

    FillInFormView *form() const { return static_cast<FillInPanelWindow *>(panel.data())->form(); }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(panel->windowHandle(), key, modifiers);
    }

    void type(const char *text)
    {
        for (const char *c = text; *c; ++c)
            QTest::keyClick(panel->windowHandle(), *c);
    }

    QTemporaryDir config;
    UserDefaults defaults;
    LocalizationManager loc;
    QPointer<QWidget> panel;
    QList<std::optional<Values>> outcomes;
};

TEST_F(FillInPanelTest, IsAFramelessFloatingToolWindowNamedForItsChrome)
{
    open({textField(0, QStringLiteral("Name"))});
    EXPECT_EQ(panel->objectName(), QStringLiteral("ortixapp.fillInToolbar"));
    const Qt::WindowFlags flags = panel->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Letter"));
    EXPECT_EQ(panel->findChild<QLabel *>(QStringLiteral("title"))->text(), QStringLiteral("Letter"));
    EXPECT_EQ(panel->findChild<QPushButton *>(QStringLiteral("insert"))->text(), loc.localized(QStringLiteral("fillin.insert")));
    EXPECT_EQ(panel->findChild<QPushButton *>(QStringLiteral("cancel"))->text(), loc.localized(QStringLiteral("common.cancel")));
}

TEST_F(FillInPanelTest, EmptyTitleShowsTheFillInTitle)
{
    open({textField(0, QStringLiteral("Name"))}, QString());
    const QString fallback = loc.localized(QStringLiteral("fillin.title"));
    EXPECT_NE(fallback, QStringLiteral("fillin.title"));
    EXPECT_EQ(panel->windowTitle(), fallback);
    EXPECT_EQ(panel->findChild<QLabel *>(QStringLiteral("title"))->text(), fallback);
}

TEST_F(FillInPanelTest, ControlsStartWithTheDefaults)
{
    open({textField(0, QStringLiteral("Name"), QStringLiteral("Ada")),
          areaField(1, QStringLiteral("Body"), QStringLiteral("line 1\nline 2")),
          popupField(2, QStringLiteral("Tone"), {QStringLiteral("warm"), QStringLiteral("cool")}, QStringLiteral("cool")),
          partField(3, QStringLiteral("Signature"), QStringLiteral("yes"))});
    EXPECT_EQ(control<QLineEdit>(0)->text(), QStringLiteral("Ada"));
    EXPECT_EQ(control<QLineEdit>(0)->placeholderText(), QStringLiteral("Name"));
    EXPECT_EQ(control<QPlainTextEdit>(1)->toPlainText(), QStringLiteral("line 1\nline 2"));
    EXPECT_EQ(control<QComboBox>(2)->currentText(), QStringLiteral("cool"));
    EXPECT_EQ(control<QComboBox>(2)->count(), 2);
    EXPECT_TRUE(control<QCheckBox>(3)->isChecked());
    EXPECT_EQ(control<QCheckBox>(3)->text(), loc.localized(QStringLiteral("fillin.include"), {QStringLiteral("Signature")}));
    EXPECT_EQ(form()->values(), (Values{{0, QStringLiteral("Ada")}, {1, QStringLiteral("line 1\nline 2")},
                                        {2, QStringLiteral("cool")}, {3, QStringLiteral("yes")}}));
}

TEST_F(FillInPanelTest, PartSwitchIsOffOnlyForNoInAnyCase)
{
    const struct {
        const char *defaultValue;
        bool on;
    } cases[] = {{"no", false}, {"No", false}, {"NO", false}, {"yes", true}, {"", true}, {"maybe", true}};
    for (const auto &c : cases) {
        FillInFormView view({partField(0, QStringLiteral("P"), QString::fromUtf8(c.defaultValue))}, loc, {}, {});
        EXPECT_EQ(view.findChild<QCheckBox *>(QStringLiteral("field-0"))->isChecked(), c.on) << c.defaultValue;
    }

    FillInFormView view({partField(0, QStringLiteral("P"), QStringLiteral("No"))}, loc, {}, {});
    auto *part = view.findChild<QCheckBox *>(QStringLiteral("field-0"));
    EXPECT_EQ(view.values().value(0), QStringLiteral("No"));  // untouched, the default stays as written
    part->setChecked(true);
    EXPECT_EQ(view.values().value(0), QStringLiteral("yes"));
    part->setChecked(false);
    EXPECT_EQ(view.values().value(0), QStringLiteral("no"));
}

TEST_F(FillInPanelTest, PopupSelectsExactlyTheOptionText)
{
    FillInFormView view({popupField(0, QStringLiteral("Tone"), {QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("b")},
                                     QStringLiteral("none of them"))},
                        loc, {}, {});
    auto *choice = view.findChild<QComboBox *>(QStringLiteral("field-0"));
    EXPECT_EQ(choice->currentIndex(), -1);
    EXPECT_EQ(view.values().value(0), QStringLiteral("none of them"));
    choice->setCurrentIndex(1);
    EXPECT_EQ(view.values().value(0), QStringLiteral("A"));
}

// An area's outline is a colour written into its sheet: a panel open while the look changes
// outlines it in the new look's colour, as a panel opened in that look does.
TEST_F(FillInPanelTest, AnAreasOutlineFollowsAChangeOfLook)
{
    using Forced = ApplicationAppearance::Forced;
    ApplicationAppearance *look = ApplicationAppearance::instance();
    look->setForced(Forced::light);
    open({areaField(0, QStringLiteral("Body"))});
    QPlainTextEdit *area = control<QPlainTextEdit>(0);
    const QString lightOutline = ControlStyle::outline(area->palette()).name();
    for (const Forced forced : {Forced::dark, Forced::light}) {
        look->setForced(forced);
        const QString outline = ControlStyle::outline(area->palette()).name();
        EXPECT_EQ(outline == lightOutline, forced == Forced::light);
        EXPECT_TRUE(area->styleSheet().contains(outline))
            << area->styleSheet().toStdString() << " after a switch to " << (forced == Forced::dark ? "dark" : "light");
    }
    look->setForced(Forced::none);
}

TEST_F(FillInPanelTest, FirstTypableFieldIsTheFirstTextOrArea)
{
    const struct {
        QList<FillField> fields;
        std::optional<int> first;
    } cases[] = {
        {{popupField(0, QStringLiteral("p"), {QStringLiteral("x")}, QStringLiteral("x")), partField(1, QStringLiteral("q"), QStringLiteral("yes"))}, std::nullopt},
        {{partField(0, QStringLiteral("q"), QStringLiteral("yes")), areaField(1, QStringLiteral("a"))}, 1},
        {{textField(0, QStringLiteral("t")), areaField(1, QStringLiteral("a"))}, 0},
        {{}, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FillInFormView::firstTypableField(c.fields), c.first);
}

TEST_F(FillInPanelTest, CursorGoesIntoTheFirstTypableField)
{
    open({partField(0, QStringLiteral("Sign"), QStringLiteral("yes")), areaField(1, QStringLiteral("Body"))});
    EXPECT_TRUE(QTest::qWaitFor([this] { return form()->focusedField() == 1; }));
    EXPECT_TRUE(control<QPlainTextEdit>(1)->hasFocus());
}

TEST_F(FillInPanelTest, ReturnInALineSubmitsEveryValueOnce)
{
    open({textField(0, QStringLiteral("Name"), QStringLiteral("A")),
          popupField(1, QStringLiteral("Tone"), {QStringLiteral("warm"), QStringLiteral("cool")}, QStringLiteral("warm")),
          partField(2, QStringLiteral("Sign"), QStringLiteral("No")),
          areaField(3, QStringLiteral("Body"), QStringLiteral("hi"))});
    QPointer<QWidget> watched = panel;
    ASSERT_TRUE(QTest::qWaitFor([this] { return control<QLineEdit>(0)->hasFocus(); }));
    type("da");
    press(Qt::Key_Return);

    ASSERT_EQ(outcomes.size(), 1);
    EXPECT_EQ(outcomes.first(), (Values{{0, QStringLiteral("Ada")}, {1, QStringLiteral("warm")},
                                        {2, QStringLiteral("No")}, {3, QStringLiteral("hi")}}));
    // The panel lets go of itself once it has reported; a weak holder sees it gone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }));
    EXPECT_EQ(outcomes.size(), 1);
}

TEST_F(FillInPanelTest, ReturnInAnAreaStartsANewLine)
{
    open({areaField(0, QStringLiteral("Body"), QStringLiteral("one"))});
    ASSERT_TRUE(QTest::qWaitFor([this] { return control<QPlainTextEdit>(0)->hasFocus(); }));
    control<QPlainTextEdit>(0)->moveCursor(QTextCursor::End);
    press(Qt::Key_Return);
    type("two");
    EXPECT_TRUE(outcomes.isEmpty());
    EXPECT_EQ(form()->values().value(0), QStringLiteral("one\ntwo"));
}

TEST_F(FillInPanelTest, ControlReturnInAnAreaSubmits)
{
    open({areaField(0, QStringLiteral("Body"), QStringLiteral("one"))});
    ASSERT_TRUE(QTest::qWaitFor([this] { return control<QPlainTextEdit>(0)->hasFocus(); }));
    control<QPlainTextEdit>(0)->moveCursor(QTextCursor::End);
    type("two");
    press(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(outcomes.size(), 1);
    EXPECT_EQ(outcomes.first(), (Values{{0, QStringLiteral("onetwo")}}));
}

TEST_F(FillInPanelTest, ReturnOnASwitchStillSubmits)
{
    open({partField(0, QStringLiteral("Sign"), QStringLiteral("yes"))});
    control<QCheckBox>(0)->setFocus();
    press(Qt::Key_Return);
    ASSERT_EQ(outcomes.size(), 1);
    EXPECT_EQ(outcomes.first(), (Values{{0, QStringLiteral("yes")}}));
}

// Return on Cancel must cancel: a window-wide Return that always inserted would type what the
// user had just chosen not to.
TEST_F(FillInPanelTest, ReturnPressesTheButtonTheKeyboardIsOn)
{
    const struct {
        const char *button;
        bool inserts;
    } cases[] = {{"cancel", false}, {"insert", true}};
    for (const auto &c : cases) {
        outcomes.clear();
        open({textField(0, QStringLiteral("Name"), QStringLiteral("Ada"))});
        ASSERT_TRUE(QTest::qWaitFor([this] { return form()->focusedField() == 0; }));
        const auto focusedName = [] {
            const QWidget *focused = QApplication::focusWidget();
            return focused ? focused->objectName() : QString();
        };
        for (int tab = 0; tab < 6 && focusedName() != QString::fromLatin1(c.button); ++tab)
            press(Qt::Key_Tab);
        ASSERT_EQ(focusedName(), QString::fromLatin1(c.button));
        press(Qt::Key_Return);
        ASSERT_EQ(outcomes.size(), 1) << c.button;
        EXPECT_EQ(outcomes.first().has_value(), c.inserts) << c.button;
        QCoreApplication::processEvents();
    }
}

TEST_F(FillInPanelTest, TabWalksTheFieldsInFormOrder)
{
    open({textField(0, QStringLiteral("a")), areaField(1, QStringLiteral("b")), textField(2, QStringLiteral("c"))});
    ASSERT_TRUE(QTest::qWaitFor([this] { return form()->focusedField() == 0; }));
    press(Qt::Key_Tab);
    EXPECT_EQ(form()->focusedField(), 1);
    press(Qt::Key_Tab);  // out of the box, not into its text
    EXPECT_EQ(form()->focusedField(), 2);
    EXPECT_EQ(form()->values().value(1), QString());
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    press(Qt::Key_Tab, Qt::ControlModifier);  // a tab for the value
    EXPECT_EQ(form()->focusedField(), 1);
    EXPECT_EQ(form()->values().value(1), QStringLiteral("\t"));
}

TEST_F(FillInPanelTest, EveryWayOutReportsExactlyOnce)
{
    const struct {
        const char *name;
        std::function<void(QWidget *)> end;
        bool submits;
    } ways[] = {
        {"insert button", [](QWidget *p) { p->findChild<QPushButton *>(QStringLiteral("insert"))->click(); }, true},
        {"cancel button", [](QWidget *p) { p->findChild<QPushButton *>(QStringLiteral("cancel"))->click(); }, false},
        {"close button", [](QWidget *p) { p->findChild<QToolButton *>(QStringLiteral("close"))->click(); }, false},
        {"escape", [](QWidget *p) { QTest::keyClick(p->windowHandle(), Qt::Key_Escape); }, false},
        {"closed from outside", [](QWidget *p) { p->close(); }, false},
        {"destroyed while open", [](QWidget *p) { delete p; }, false},
    };
    for (const auto &way : ways) {
        outcomes.clear();
        open({textField(0, QStringLiteral("Name"), QStringLiteral("Ada"))});
        QPointer<QWidget> watched = panel;
        way.end(panel.data());
        if (watched)
            watched->close();  // a close after the end reports nothing more
        EXPECT_TRUE(QTest::qWaitFor([&] { return watched.isNull() && !outcomes.isEmpty(); })) << way.name;
        QTest::qWait(20);
        ASSERT_EQ(outcomes.size(), 1) << way.name;
        if (way.submits)
            EXPECT_EQ(outcomes.first(), (Values{{0, QStringLiteral("Ada")}})) << way.name;
        else
            EXPECT_EQ(outcomes.first(), std::nullopt) << way.name;
    }
}

TEST_F(FillInPanelTest, AnEarlierPanelStillReportsWhenASecondOneOpens)
{
    QList<std::optional<Values>> first;
    QPointer<QWidget> earlier = FillInPanel::present(QStringLiteral("one"), {textField(0, QStringLiteral("a"))}, loc,
                                                     [&](const std::optional<Values> &v) { first.append(v); });
    open({textField(0, QStringLiteral("b"))});
    earlier->findChild<QToolButton *>(QStringLiteral("close"))->click();
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first.first(), std::nullopt);
    EXPECT_TRUE(outcomes.isEmpty());
}

TEST_F(FillInPanelTest, PanelIsFormPlusTitleStripAndScrollsPastTheLimit)
{
    open({textField(0, QStringLiteral("a")), partField(1, QStringLiteral("b"), QStringLiteral("yes"))});
    EXPECT_EQ(panel->width(), 440);
    EXPECT_EQ(panel->height(), form()->fittingHeight() + FillInPanelWindow::titleStripHeight);
    EXPECT_LT(form()->fittingHeight(), 480);
    EXPECT_EQ(panel->findChild<QScrollArea *>(QStringLiteral("fields"))->verticalScrollBar()->maximum(), 0);
    delete panel.data();

    QList<FillField> many;
    for (int id = 0; id < 30; ++id)
        many.append(areaField(id, QStringLiteral("field %1").arg(id)));
    open(many);
    EXPECT_EQ(panel->width(), 440);
    EXPECT_EQ(form()->fittingHeight(), 480);
    EXPECT_EQ(panel->height(), 480 + FillInPanelWindow::titleStripHeight);
    EXPECT_GT(panel->findChild<QScrollArea *>(QStringLiteral("fields"))->verticalScrollBar()->maximum(), 0);
}

TEST_F(FillInPanelTest, KeysNothingTakesBeep)
{
    open({partField(0, QStringLiteral("Sign"), QStringLiteral("yes"))});
    QSignalSpy refused(static_cast<FillInPanelWindow *>(panel.data()), &FillInPanelWindow::keyRefused);
    control<QCheckBox>(0)->setFocus();
    press(Qt::Key_Shift);
    EXPECT_EQ(refused.count(), 0);
    press(Qt::Key_X);
    EXPECT_EQ(refused.count(), 1);
    press(Qt::Key_Space);  // the switch takes it
    EXPECT_EQ(refused.count(), 1);
    EXPECT_FALSE(control<QCheckBox>(0)->isChecked());
    EXPECT_TRUE(outcomes.isEmpty());
}

TEST_F(FillInPanelTest, TakesTheKeyboardWithTheTriggersTimeAndLogsItAfterwards)
{
    Platform::FakeFrontApplicationService windowManager;
    LogWatch log;
    open({textField(0, QStringLiteral("a"))}, QStringLiteral("t"), PanelActivation{&windowManager, 4242});
    ASSERT_FALSE(windowManager.activations().isEmpty());
    EXPECT_EQ(windowManager.activations().first().serverTime, 4242u);
    EXPECT_EQ(windowManager.activations().first().application.windowId, static_cast<quint32>(panel->winId()));

    EXPECT_TRUE(QTest::qWaitFor([&] { return windowManager.activations().size() == 2; }));
    EXPECT_EQ(windowManager.activations().last().serverTime, 4242u);
    EXPECT_TRUE(log.lines().contains(QStringLiteral("panel key=true appActive=true"))) << log.lines().join(u'\n').toStdString();
}

} // namespace
