#include "StoreTestSupport.h"

#include <QSignalSpy>

using namespace StoreTesting;

namespace {

using StoreLoading = StoreTest;

TEST(StoreLocation, ResolvesEnvironmentThenChosenFileThenDefault)
{
    QTemporaryDir root;
    UserDefaults empty(QStringLiteral("empty"), root.path());
    UserDefaults chosen(QStringLiteral("chosen"), root.path());
    chosen.set(Store::DeviceStateKey::storeLocationPath, QStringLiteral("/sync/Ortix-snippets.json"));
    UserDefaults blank(QStringLiteral("blank"), root.path());
    blank.set(Store::DeviceStateKey::storeLocationPath, QString());

    QProcessEnvironment withDir;
    withDir.insert(Store::storeDirEnvKey, QStringLiteral("/tmp/lib"));
    QProcessEnvironment withEmptyDir;
    withEmptyDir.insert(Store::storeDirEnvKey, QString());
    const QString defaultFile = Store::defaultLocalSupportDirectory() + QStringLiteral("/store.json");

    struct Case {
        const char *name;
        QProcessEnvironment environment;
        const UserDefaults &defaults;
        Store::Location expected;
    } cases[] = {
        {"folder from the environment", withDir, empty, {QStringLiteral("/tmp/lib/store.json"), false}},
        {"environment beats a chosen file", withDir, chosen, {QStringLiteral("/tmp/lib/store.json"), false}},
        {"empty environment value is ignored", withEmptyDir, chosen,
         {QStringLiteral("/sync/Ortix-snippets.json"), true}},
        {"chosen file", QProcessEnvironment(), chosen, {QStringLiteral("/sync/Ortix-snippets.json"), true}},
        {"empty chosen path is ignored", QProcessEnvironment(), blank, {defaultFile, false}},
        {"default", QProcessEnvironment(), empty, {defaultFile, false}},
    };
    for (const Case &c : cases) {
        const Store::Location location = Store::resolveLocation(c.environment, c.defaults);
        EXPECT_EQ(location.fileURL, c.expected.fileURL) << c.name;
        EXPECT_EQ(location.expectsExistingLibrary, c.expected.expectsExistingLibrary) << c.name;
    }
    EXPECT_TRUE(Store::defaultLocalSupportDirectory().endsWith(QStringLiteral("/Ortix")));
}

TEST_F(StoreLoading, FirstLaunchIsAnEmptyLibraryAndWritesNothing)
{
    const auto store = open();
    EXPECT_TRUE(store->groups().isEmpty());
    EXPECT_EQ(store->settings(), AppSettings());
    EXPECT_FALSE(store->loadFailure());
    EXPECT_FALSE(store->isLibraryUnavailable());
    EXPECT_FALSE(store->remoteChange());
    EXPECT_FALSE(QFileInfo::exists(libraryFile));
    // Nothing blocks the first save, which creates the folder and the file.
    EXPECT_EQ(store->saveNow(), saved);
    EXPECT_TRUE(QFileInfo(libraryFile).isFile());
}

TEST_F(StoreLoading, AnEmptyObjectIsAnEmptyLibraryThatSaves)
{
    writeLibraryBytes("{}");
    const auto store = open();
    EXPECT_TRUE(store->groups().isEmpty());
    EXPECT_EQ(store->settings(), AppSettings());
    EXPECT_FALSE(store->loadFailure());
    EXPECT_EQ(store->saveNow(), saved);
}

TEST_F(StoreLoading, LoadsGroupsAndSettingsOfTheFile)
{
    StoreData data = document({namedGroup(QStringLiteral("Work"), {QStringLiteral("sig")})}, 3);
    data.settings.prefix = QStringLiteral(";");
    writeLibrary(data);
    const auto store = open();
    EXPECT_EQ(store->groups(), data.groups);
    EXPECT_EQ(store->settings().prefix, QStringLiteral(";"));
    EXPECT_TRUE(store->matcher().match(QStringLiteral(";sig")).has_value());
}

TEST_F(StoreLoading, AMissingChosenFileIsUnavailableAndNeverReplaced)
{
    const auto store = open(false, true);
    EXPECT_TRUE(store->isLibraryUnavailable());
    EXPECT_FALSE(store->loadFailure());
    store->addGroup(QStringLiteral("typed while unavailable"));
    EXPECT_EQ(store->saveNow(), blockedByUnavailableLibrary);
    EXPECT_FALSE(QFileInfo::exists(libraryFile));
}

TEST_F(StoreLoading, DeviceValuesAreSeededOnceFromALocalFile)
{
    StoreData data = document({});
    data.settings.expansionEnabled = false;
    data.settings.didFinishOnboarding = true;
    data.expansionCount = 12;
    writeLibrary(data);
    {
        const auto store = open();
        EXPECT_FALSE(store->settings().expansionEnabled);
        EXPECT_TRUE(store->didFinishOnboarding());
        EXPECT_EQ(store->expansionCount(), 12);
    }
    EXPECT_EQ(defaults.boolValue(Store::DeviceStateKey::expansionEnabled), false);
    EXPECT_EQ(defaults.boolValue(Store::DeviceStateKey::didFinishOnboarding), true);
    EXPECT_EQ(defaults.intValue(Store::DeviceStateKey::expansionCount), 12);

    // Another device changed the file since: this device keeps its own values.
    data.settings.expansionEnabled = true;
    data.settings.didFinishOnboarding = false;
    data.expansionCount = 40;
    writeLibrary(data);
    const auto reopened = open();
    EXPECT_FALSE(reopened->settings().expansionEnabled);
    EXPECT_TRUE(reopened->didFinishOnboarding());
    EXPECT_EQ(reopened->expansionCount(), 12);
}

TEST_F(StoreLoading, AChosenFileSeedsOnlyTheCount)
{
    StoreData data = document({});
    data.settings.expansionEnabled = false;
    data.settings.didFinishOnboarding = true;
    data.expansionCount = 12;
    writeLibrary(data);
    const auto store = open(false, true);
    EXPECT_TRUE(store->settings().expansionEnabled);
    EXPECT_FALSE(store->didFinishOnboarding());
    EXPECT_EQ(store->expansionCount(), 12);
    EXPECT_FALSE(defaults.contains(Store::DeviceStateKey::expansionEnabled));
    EXPECT_FALSE(defaults.contains(Store::DeviceStateKey::didFinishOnboarding));
    EXPECT_EQ(defaults.intValue(Store::DeviceStateKey::expansionCount), 12);
}

TEST_F(StoreLoading, ADeviceValueOfAnotherTypeCountsAsNone)
{
    defaults.set(Store::DeviceStateKey::expansionEnabled, QStringLiteral("false"));
    StoreData data = document({});
    data.settings.expansionEnabled = false;
    writeLibrary(data);
    const auto store = open();
    EXPECT_FALSE(store->settings().expansionEnabled);
    EXPECT_EQ(defaults.boolValue(Store::DeviceStateKey::expansionEnabled), false);
}

TEST_F(StoreLoading, TheExpansionSwitchAloneIsThisDevicesAndNeverSaved)
{
    writeLibrary(document({namedGroup(QStringLiteral("A"), {QStringLiteral("x")})}));
    const QByteArray before = readBytes(libraryFile);
    const auto store = open();
    QSignalSpy settingsSpy(store.get(), &Store::settingsChanged);

    AppSettings switchedOff = store->settings();
    switchedOff.expansionEnabled = false;
    store->setSettings(switchedOff);
    EXPECT_EQ(settingsSpy.count(), 1);
    EXPECT_EQ(defaults.boolValue(Store::DeviceStateKey::expansionEnabled), false);

    // Equal settings are still announced, but neither saved nor indexed anew.
    store->setSettings(store->settings());
    EXPECT_EQ(settingsSpy.count(), 2);
    QTest::qWait(800);
    EXPECT_EQ(readBytes(libraryFile), before);
}

TEST_F(StoreLoading, AnOtherSettingIsSavedAndOnlyTriggerSettingsReindex)
{
    writeLibrary(document({namedGroup(QStringLiteral("A"), {QStringLiteral("x")})}));
    const auto store = open();
    AppSettings quiet = store->settings();
    quiet.playSoundOnExpand = true;
    store->setSettings(quiet);
    EXPECT_TRUE(waitFor([&] { return readLibrary(libraryFile).settings.playSoundOnExpand; }));

    AppSettings semicolon = store->settings();
    semicolon.prefix = QStringLiteral(";");
    EXPECT_TRUE(store->matcher().match(QStringLiteral("\\x")).has_value());
    store->setSettings(semicolon);
    EXPECT_FALSE(store->matcher().match(QStringLiteral("\\x")).has_value());
    EXPECT_TRUE(store->matcher().match(QStringLiteral(";x")).has_value());

    AppSettings waiting = store->settings();
    waiting.expandImmediately = false;
    store->setSettings(waiting);
    EXPECT_FALSE(store->matcher().immediate());
}

TEST_F(StoreLoading, AssigningEqualGroupsStillSavesAndReindexes)
{
    writeLibrary(document({namedGroup(QStringLiteral("A"), {QStringLiteral("x")})}));
    const auto store = open();
    const ino_t before = inodeOf(libraryFile);
    QSignalSpy groupsSpy(store.get(), &Store::groupsChanged);
    store->setGroups(store->groups());
    EXPECT_EQ(groupsSpy.count(), 1);
    // Every save replaces the file, so a new inode shows that one happened.
    EXPECT_TRUE(waitFor([&] { return inodeOf(libraryFile) != before; }));
}

TEST_F(StoreLoading, OnboardingFlagGoesToTheDeviceOnly)
{
    writeLibrary(document({}));
    const QByteArray before = readBytes(libraryFile);
    const auto store = open();
    QSignalSpy spy(store.get(), &Store::didFinishOnboardingChanged);
    store->setDidFinishOnboarding(true);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(defaults.boolValue(Store::DeviceStateKey::didFinishOnboarding), true);
    QTest::qWait(700);
    EXPECT_EQ(readBytes(libraryFile), before);
}

} // namespace
