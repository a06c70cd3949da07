#include "Desktop/KeyboardReturn.h"

#include "Platform/Fake/FakeFrontApplicationService.h"

#include <QObject>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace std::chrono_literals;
using Platform::FakeFrontApplicationService;
using Platform::FrontApplication;

namespace {

const FrontApplication editor{QStringLiteral("Gedit"), 4242, 0x1200001};
const FrontApplication panel{QStringLiteral("ortix"), 99, 0x2000001};

constexpr KeyboardReturn::Timing quick{50ms, 80ms, 5ms};

struct Case {
    const char *name;
    bool windowManagerAnswers;
    bool windowTakesFocus;
    bool reached;
    bool setDirectly;
};

TEST(KeyboardReturn, TheWindowManagerIsAskedFirstAndTheFocusIsSetDirectlyOnlyWhenItDoesNotAnswer)
{
    const Case cases[] = {
        {"the window manager answers", true, true, true, false},
        {"the window manager is silent", false, true, true, true},
        {"the window never takes the keyboard", false, false, false, true},
    };
    for (const Case &c : cases) {
        FakeFrontApplicationService service;
        service.setFrontApplication(panel);
        service.setIgnoresActivations(!c.windowManagerAnswers);
        service.setRefusesDirectFocus(!c.windowTakesFocus);
        QObject context;
        std::optional<bool> outcome;
        int calls = 0;
        KeyboardReturn::giveBack(service, editor, &context, [&](bool reached) { outcome = reached, ++calls; }, quick);

        ASSERT_EQ(service.activations().size(), 1) << c.name << ": asked at once";
        EXPECT_EQ(service.activations().first().application, editor) << c.name;
        EXPECT_EQ(service.activations().first().serverTime, 0u) << c.name << ": the trigger's time is older than the panel's focus";
        EXPECT_FALSE(outcome) << c.name << ": reported from the event loop, never from inside the call";
        ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 2000)) << c.name;
        EXPECT_EQ(*outcome, c.reached) << c.name;
        EXPECT_EQ(!service.directFocus().isEmpty(), c.setDirectly) << c.name;
        QTest::qWait(150);
        EXPECT_EQ(calls, 1) << c.name << ": reported once";
    }
}

TEST(KeyboardReturn, NothingIsReportedOnceTheAskerIsGone)
{
    FakeFrontApplicationService service;
    service.setFrontApplication(panel);
    service.setIgnoresActivations(true);
    service.setRefusesDirectFocus(true);
    bool called = false;
    {
        auto context = std::make_unique<QObject>();
        KeyboardReturn::giveBack(service, editor, context.get(), [&](bool) { called = true; }, quick);
    }
    QTest::qWait(250);
    EXPECT_FALSE(called);
}

} // namespace
