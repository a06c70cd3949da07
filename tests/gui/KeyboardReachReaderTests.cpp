#include "App/KeyboardReachReader.h"

#include "LogFileReader.h"
#include "LogWatch.h"
#include "Platform/Fake/FakeKeyboardLayoutService.h"
#include "SnippetFixtures.h"
#include "Store/Store.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Platform::FakeKeyboardLayoutService;

const KeyStroke::Modifiers none;
const KeyStroke::Modifiers shift = KeyStroke::Modifiers::shift;
const KeyStroke::Modifiers option = KeyStroke::Modifiers::option;

// A German-like layout: "#" on a plain key, "\" only with AltGr.
void germanLike(FakeKeyboardLayoutService &layout)
{
    layout.setLayoutID(QStringLiteral("de"));
    layout.setTypedText(0, none, QStringLiteral("a"));
    layout.setTypedText(0, shift, QStringLiteral("A"));
    layout.setTypedText(42, none, QStringLiteral("#"));
    layout.setTypedText(42, shift, QStringLiteral("'"));
    layout.setTypedText(27, option, QStringLiteral("\\"));
}

TEST(KeyboardReachReader, CollectsWhatTheCharacterKeysTypeOnEachLevel)
{
    FakeKeyboardLayoutService layout;
    layout.setLayoutID(QStringLiteral("jp"));
    layout.setJIS(true);
    layout.setTypedText(0, none, QStringLiteral("a"));
    layout.setTypedText(1, none, QStringLiteral("a"));            // two keys, one text
    layout.setTypedText(0, shift, QStringLiteral("A"));
    layout.setTypedText(12, option, QStringLiteral("@"));
    layout.setTypedText(13, option | shift, QStringLiteral("\u03a9"));
    layout.setTypedText(14, none, QStringLiteral("\U0001D11E"));   // two UTF-16 units, one text
    layout.setTypedText(50, none, QStringLiteral("`"));            // last key of the main block
    layout.setTypedText(93, none, QStringLiteral("\u00a5"));       // JIS Yen key
    layout.setTypedText(94, shift, QStringLiteral("_"));           // JIS underscore key
    // Return, Tab and Space type whitespace; 95 is past the character keys; 51 is Delete.
    layout.setTypedText(36, none, QStringLiteral("\r"));
    layout.setTypedText(48, none, QStringLiteral("\t"));
    layout.setTypedText(49, none, QStringLiteral(" "));
    layout.setTypedText(51, none, QStringLiteral("x"));
    layout.setTypedText(95, none, QStringLiteral("y"));
    layout.setTypedText(2, none, QString());                      // types nothing at all
    // Key 33 is a dead key: the layout gives nothing for it, so no level holds anything from it.

    const std::optional<KeyboardReach> reach = KeyboardReachReader::current(layout);
    ASSERT_TRUE(reach.has_value());
    EXPECT_EQ(reach->layoutID, QStringLiteral("jp"));
    EXPECT_TRUE(reach->isJIS);
    EXPECT_EQ(reach->plain, (QSet<QString>{QStringLiteral("a"), QStringLiteral("\U0001D11E"), QStringLiteral("`"),
                                            QStringLiteral("\u00a5")}));
    EXPECT_EQ(reach->shifted, (QSet<QString>{QStringLiteral("A"), QStringLiteral("_")}));
    EXPECT_EQ(reach->withOption, (QSet<QString>{QStringLiteral("@"), QStringLiteral("\u03a9")}));
}

TEST(KeyboardReachReader, UnreadableLayoutGivesNothing)
{
    FakeKeyboardLayoutService layout;
    layout.setLayoutID(std::nullopt);
    layout.setTypedText(0, none, QStringLiteral("a"));
    EXPECT_EQ(KeyboardReachReader::current(layout), std::nullopt);
}

TEST(KeyboardReachReader, DefaultPrefixFollowsTheShippedTableAndLogsItsRule)
{
    FakeKeyboardLayoutService layout;
    germanLike(layout);
    EXPECT_EQ(KeyboardReachReader::defaultPrefix(layout), QStringLiteral("#"));
    EXPECT_TRUE(waitForLogLine(QStringLiteral("] default prefix # for de (rule: table)"))
                    .contains(QStringLiteral("] default prefix # for de (rule: table)\n")));
}

TEST(KeyboardReachReader, UnusableTableOrLayoutGivesNoPrefix)
{
    QTemporaryDir folder;
    const QString missingKey = folder.filePath(QStringLiteral("missing-key.json"));
    QFile file(missingKey);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"layouts": {"de": "#"}, "jis": "\\", "candidates": ["\\"]})");
    file.close();

    const LogWatch log;
    FakeKeyboardLayoutService layout;
    germanLike(layout);
    EXPECT_EQ(KeyboardReachReader::defaultPrefix(layout, missingKey), std::nullopt);
    EXPECT_EQ(KeyboardReachReader::defaultPrefix(layout, folder.filePath(QStringLiteral("absent.json"))), std::nullopt);
    layout.setLayoutID(std::nullopt);
    EXPECT_EQ(KeyboardReachReader::defaultPrefix(layout), std::nullopt);

    // The watch waits until every line written so far is on disk, so all three are counted.
    EXPECT_EQ(log.lines().count(QStringLiteral("default prefix: keyboard or table unavailable, keeping the built-in one")), 3);
}

class KeyboardDefaultPrefixTest : public ::testing::Test
{
protected:
    // Each store on a file of its own, so no store reads what another saved.
    std::unique_ptr<Store> makeStore()
    {
        return std::make_unique<Store>(folder.filePath(QStringLiteral("store-%1.json").arg(++m_stores)),
                                       UserDefaults(QStringLiteral("ortix.test"), folder.path()));
    }

    QTemporaryDir folder;
    FakeKeyboardLayoutService layout;

private:
    int m_stores = 0;
};

TEST_F(KeyboardDefaultPrefixTest, FreshLibraryTakesTheKeyboardsPrefix)
{
    germanLike(layout);
    auto store = makeStore();
    KeyboardReachReader::applyKeyboardDefaultPrefix(*store, layout);
    EXPECT_EQ(store->settings().prefix, QStringLiteral("#"));
}

TEST_F(KeyboardDefaultPrefixTest, LibrariesWithGroupsOrAnotherPrefixKeepTheirs)
{
    germanLike(layout);
    {
        auto store = makeStore();
        store->setGroups({Fixtures::group({Fixtures::snippet(QStringLiteral("sig"))})});
        KeyboardReachReader::applyKeyboardDefaultPrefix(*store, layout);
        EXPECT_EQ(store->settings().prefix, QStringLiteral("\\"));
    }
    {
        auto store = makeStore();
        AppSettings settings = store->settings();
        settings.prefix = QStringLiteral(";");
        store->setSettings(settings);
        KeyboardReachReader::applyKeyboardDefaultPrefix(*store, layout);
        EXPECT_EQ(store->settings().prefix, QStringLiteral(";"));
    }
}

TEST_F(KeyboardDefaultPrefixTest, NoKeyboardLeavesTheBuiltInPrefix)
{
    layout.setLayoutID(std::nullopt);
    auto store = makeStore();
    KeyboardReachReader::applyKeyboardDefaultPrefix(*store, layout);
    EXPECT_EQ(store->settings().prefix, QStringLiteral("\\"));
}

} // namespace
