#include "UI/ControlStyle.h"
#include "UI/ReturnKey.h"

#include "ButtonLook.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

// The button that Return presses is the one drawn so: the button with the keyboard carries a
// ring, and the default button looks like one only while no other button has the keyboard.
namespace {

class ControlStyleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *row = new QHBoxLayout(&window);
        field = new QLineEdit(&window);
        field->setObjectName(QStringLiteral("field"));
        cancel = new QPushButton(QStringLiteral("Cancel"), &window);
        cancel->setObjectName(QStringLiteral("cancel"));
        insert = new QPushButton(QStringLiteral("Insert"), &window);
        insert->setObjectName(QStringLiteral("insert"));
        insert->setDefault(true);
        row->addWidget(field);
        row->addWidget(cancel);
        row->addWidget(insert);
        ReturnKey::route(&window, [this] { ++mainActions; });
        ControlStyle::apply(&window);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        field->setFocus(Qt::OtherFocusReason);
    }

    void tab() { QTest::keyClick(window.windowHandle(), Qt::Key_Tab); }

    QWidget window;
    QLineEdit *field = nullptr;
    QPushButton *cancel = nullptr;
    QPushButton *insert = nullptr;
    int mainActions = 0;
};

TEST_F(ControlStyleTest, TheButtonReturnPressesIsTheOneDrawnSo)
{
    const struct {
        const char *focus;
        ButtonLook cancel;
        ButtonLook insert;
    } steps[] = {
        {"field", ButtonLook::plain, ButtonLook::defaultOutline},
        {"cancel", ButtonLook::focusRing, ButtonLook::plain},
        {"insert", ButtonLook::plain, ButtonLook::focusRing},
    };
    for (const auto &step : steps) {
        for (int tabs = 0; tabs < 4 && QApplication::focusWidget()->objectName() != QLatin1String(step.focus); ++tabs)
            tab();
        ASSERT_EQ(QApplication::focusWidget()->objectName(), QLatin1String(step.focus));
        EXPECT_EQ(name(lookOf(cancel)), std::string(name(step.cancel))) << "focus on " << step.focus;
        EXPECT_EQ(name(lookOf(insert)), std::string(name(step.insert))) << "focus on " << step.focus;
    }
}

// The default button is drawn again when the keyboard leaves it for another button, not only
// when something else makes it repaint.
TEST_F(ControlStyleTest, TheDefaultButtonIsRedrawnWhenAnotherButtonTakesTheKeyboard)
{
    QApplication::processEvents();
    bool insertPainted = false;
    struct PaintWatch final : QObject
    {
        explicit PaintWatch(bool &painted) : m_painted(painted) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                m_painted = true;
            return false;
        }
        bool &m_painted;
    } watch(insertPainted);
    insert->installEventFilter(&watch);
    cancel->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(QTest::qWaitFor([&] { return insertPainted; }));
}

} // namespace
