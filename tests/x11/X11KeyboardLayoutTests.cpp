#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11KeyboardLayoutService.h"
#include "X11TestSupport.h"

#include <gtest/gtest.h>

using namespace Platform;

namespace {

TEST(X11KeyboardLayoutService, ReadsTheLayoutInUseAndWhatItsKeysType)
{
    X11Connection connection;
    X11KeyboardLayoutService layout(connection);

    EXPECT_EQ(layout.layoutID(), QStringLiteral("us"));
    EXPECT_FALSE(layout.isJIS());
    EXPECT_EQ(layout.keyName(16), QStringLiteral("y"));
    EXPECT_EQ(layout.keyName(44), QStringLiteral("/"));
    EXPECT_FALSE(layout.keyName(122));  // F1 shows no character
    EXPECT_FALSE(layout.keyName(49));   // nor does Space
    EXPECT_EQ(layout.typedText(18, {}), QStringLiteral("1"));
    EXPECT_EQ(layout.typedText(18, KeyStroke::Modifiers::shift), QStringLiteral("!"));
    EXPECT_FALSE(layout.typedText(18, KeyStroke::Modifiers::option));  // no third level on "us"
    EXPECT_FALSE(layout.typedText(36, {}));                            // Return types no text
    EXPECT_FALSE(layout.typedText(93, {}));                            // no Yen key either

    {
        const X11Test::LayoutGuard german({"-layout", "de"});
        ASSERT_TRUE(german.isSet());
        EXPECT_EQ(layout.layoutID(), QStringLiteral("de"));
        EXPECT_EQ(layout.keyName(16), QStringLiteral("z"));
        EXPECT_EQ(layout.keyName(50), QStringLiteral("^"));   // a dead key shows its accent
        EXPECT_FALSE(layout.typedText(50, {}));              // but types nothing by itself
        EXPECT_EQ(layout.typedText(20, KeyStroke::Modifiers::option), QStringLiteral("³"));
        EXPECT_EQ(layout.typedText(12, KeyStroke::Modifiers::option), QStringLiteral("@"));
        EXPECT_EQ(layout.typedText(41, KeyStroke::Modifiers::shift), QStringLiteral("Ö"));
    }
    {
        const X11Test::LayoutGuard variant({"-layout", "de", "-variant", "nodeadkeys"});
        ASSERT_TRUE(variant.isSet());
        EXPECT_EQ(layout.layoutID(), QStringLiteral("de(nodeadkeys)"));
        EXPECT_EQ(layout.typedText(50, {}), QStringLiteral("^"));
    }
    {
        // Two groups: the layout is the active group's.
        const X11Test::LayoutGuard two({"-layout", "us,ru"});
        ASSERT_TRUE(two.isSet());
        EXPECT_EQ(layout.layoutID(), QStringLiteral("us"));
        ASSERT_TRUE(X11Test::lockGroup(1));
        EXPECT_EQ(layout.layoutID(), QStringLiteral("ru"));
        EXPECT_EQ(layout.keyName(0), QStringLiteral("ф"));
        ASSERT_TRUE(X11Test::lockGroup(0));
    }
    {
        const X11Test::LayoutGuard japanese({"-model", "jp106", "-layout", "jp"});
        ASSERT_TRUE(japanese.isSet());
        EXPECT_EQ(layout.layoutID(), QStringLiteral("jp"));
        EXPECT_TRUE(layout.isJIS());
        // The Yen and Ro keys of JIS keyboards type only where the layout has them.
        EXPECT_EQ(layout.typedText(93, {}), QStringLiteral("\\"));
        EXPECT_EQ(layout.typedText(94, KeyStroke::Modifiers::shift), QStringLiteral("_"));
    }
    EXPECT_EQ(layout.layoutID(), QStringLiteral("us"));
}

} // namespace
