#include "SettingsFixture.h"

#include "Desktop/AppUpdater.h"
#include "Logging/Log.h"
#include "Desktop/LoginItem.h"
#include "Settings/PaletteCard.h"
#include "Settings/SettingsTabBar.h"
#include "UI/PaletteBox.h"
#include "UI/Typography.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QTimer>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

using SettingsViewTest = SettingsFixture;

// Each switch of the General and Shortcuts tabs writes its own field and leaves every other
// setting as it was.
TEST_F(SettingsViewTest, EachSwitchWritesOnlyItsOwnField)
{
    const struct {
        SettingsTab tab;
        const char *name;
        bool AppSettings::*field;
    } cases[] = {
        {SettingsTab::general, "settings.general.enableExpansion", &AppSettings::expansionEnabled},
        {SettingsTab::general, "settings.general.playSound", &AppSettings::playSoundOnExpand},
        {SettingsTab::general, "settings.general.undoWithBackspace", &AppSettings::undoWithBackspace},
        {SettingsTab::general, "settings.prefix.immediate", &AppSettings::expandImmediately},
        {SettingsTab::shortcuts, "settings.search.enable", &AppSettings::inlineSearchEnabled},
        {SettingsTab::shortcuts, "settings.menuBar.showSnippets", &AppSettings::menuShowsSnippets},
        {SettingsTab::sync, "settings.icloud.dailyBackup", &AppSettings::dailyBackup},
    };
    for (const auto &c : cases) {
        open(c.tab);
        const AppSettings before = store.settings();
        InkSwitch *toggle = find<InkSwitch>(QString::fromLatin1(c.name));
        ASSERT_NE(toggle, nullptr) << c.name;
        EXPECT_EQ(toggle->isChecked(), before.*c.field) << c.name;
        click(toggle);
        AppSettings expected = before;
        expected.*c.field = !(before.*c.field);
        EXPECT_EQ(store.settings(), expected) << c.name;
        EXPECT_EQ(toggle->isChecked(), expected.*c.field) << c.name;
    }
}

TEST_F(SettingsViewTest, DeviceSwitchesWriteTheAppearanceSettingsAndNotTheLibrary)
{
    open(SettingsTab::general);
    const AppSettings before = store.settings();
    click(find<InkSwitch>(QStringLiteral("settings.general.keepRunning")));
    EXPECT_FALSE(appearance.keepRunningWhenClosed());
    page->setTab(SettingsTab::shortcuts);
    click(find<InkSwitch>(QStringLiteral("settings.menuBar.showIcon")));
    EXPECT_FALSE(appearance.showTrayIcon());
    EXPECT_EQ(store.settings(), before);
}

TEST_F(SettingsViewTest, LaunchAtLoginWritesAndRemovesTheAutostartEntry)
{
    open(SettingsTab::general);
    InkSwitch *toggle = find<InkSwitch>(QStringLiteral("settings.general.launchAtLogin"));
    ASSERT_FALSE(toggle->isChecked());
    click(toggle);
    EXPECT_TRUE(QFile::exists(LoginItem::autostartFile()));
    EXPECT_TRUE(page->launchAtLogin());
    // A page opened later reads the real state again.
    open(SettingsTab::general);
    EXPECT_TRUE(find<InkSwitch>(QStringLiteral("settings.general.launchAtLogin"))->isChecked());
    click(find<InkSwitch>(QStringLiteral("settings.general.launchAtLogin")));
    EXPECT_FALSE(QFile::exists(LoginItem::autostartFile()));
}

TEST_F(SettingsViewTest, PrefixFieldKeepsTwoSymbolsAndStoresThem)
{
    open(SettingsTab::general);
    auto *field = find<QLineEdit>(QStringLiteral("settings.prefix.character"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("\\"));
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral(";a!?"));
    EXPECT_EQ(field->text(), QStringLiteral(";!"));
    EXPECT_EQ(store.settings().prefix, QStringLiteral(";!"));
    // The field being typed in is kept, focus and all.
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("settings.prefix.character")), field);
    EXPECT_TRUE(field->hasFocus());
    // The hint names the stored prefix.
    const QLabel *hint = find<QWidget>(QStringLiteral("row:settings.prefix.character"))->findChild<QLabel *>(QStringLiteral("rowHint"));
    EXPECT_TRUE(hint->text().contains(QStringLiteral(";!"))) << hint->text().toStdString();

    // A letter over the whole field empties it, and the empty prefix is stored.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("x"));
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(store.settings().prefix, QString());
}

TEST_F(SettingsViewTest, PrefixWrittenElsewhereIsCleanedWhenThePageComesOnScreen)
{
    AppSettings settings = store.settings();
    settings.prefix = QStringLiteral("a;;;");
    store.setSettings(settings);
    open(SettingsTab::general);
    EXPECT_EQ(store.settings().prefix, QStringLiteral(";;"));
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("settings.prefix.character"))->text(), QStringLiteral(";;"));
}

TEST_F(SettingsViewTest, TabsShowTheirSectionsUnderOneTabBar)
{
    open(SettingsTab::about);
    EXPECT_NE(find(QStringLiteral("section:settings.about.header")), nullptr);
    EXPECT_EQ(find(QStringLiteral("section:settings.general.header")), nullptr);
    click(find(QStringLiteral("settings.tab.sync")));
    EXPECT_EQ(page->tab(), SettingsTab::sync);
    EXPECT_NE(find(QStringLiteral("section:settings.icloud.header")), nullptr);
    EXPECT_EQ(find(QStringLiteral("section:settings.about.header")), nullptr);
    click(find(QStringLiteral("settings.tab.general")));
    for (const char *name : {"section:settings.general.header", "section:settings.prefix.header",
                             "section:settings.permission.header", "section:settings.excluded.header"})
        EXPECT_NE(find(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_TRUE(find<SettingsTabButton>(QStringLiteral("settings.tab.general"))->isSelected());
    EXPECT_FALSE(find<SettingsTabButton>(QStringLiteral("settings.tab.sync"))->isSelected());
}

// Escape leaves the page once, from one of its controls or with none of them in focus, as when
// the page was opened with the mouse.
TEST_F(SettingsViewTest, EscapeLeavesThePageOnceWhereverTheFocusIs)
{
    open(SettingsTab::general);
    page->activateWindow();
    QTest::keyClick(find(QStringLiteral("settings.tab.general")), Qt::Key_Escape);
    EXPECT_EQ(backs, 1);

    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    QTest::keyClick(page->windowHandle(), Qt::Key_Escape);
    EXPECT_EQ(backs, 2);
}

TEST_F(SettingsViewTest, PermissionRowAndBadgeFollowTheSession)
{
    access.setAvailability(Platform::InputAccessService::Availability::waylandSession);
    open(SettingsTab::general);
    EXPECT_TRUE(find<SettingsTabButton>(QStringLiteral("settings.tab.general"))->hasBadge());
    EXPECT_NE(find<QPushButton>(QStringLiteral("settings.permission.openSettings")), nullptr);
    // No reset tool exists here, so its block is not offered.
    EXPECT_EQ(find<QPushButton>(QStringLiteral("settings.permission.clearRegrant")), nullptr);

    access.setAvailability(Platform::InputAccessService::Availability::available);
    page->pollKeyboardAccess();
    EXPECT_FALSE(find<SettingsTabButton>(QStringLiteral("settings.tab.general"))->hasBadge());
    EXPECT_NE(find(QStringLiteral("settings.permission.granted")), nullptr);
}

TEST_F(SettingsViewTest, ChoosingALanguageRedrawsTheOpenPage)
{
    open(SettingsTab::general);
    auto *languages = find<QComboBox>(QStringLiteral("settings.language.header"));
    ASSERT_NE(languages, nullptr);
    EXPECT_EQ(languages->count(), 8);
    const int german = languages->findData(QStringLiteral("de"));
    languages->setCurrentIndex(german);
    Q_EMIT languages->activated(german);
    QCoreApplication::processEvents();
    EXPECT_EQ(loc.language().rawValue(), QStringLiteral("de"));
    const QLabel *title = find(QStringLiteral("header:settings.general.header"))->findChild<QLabel *>(QStringLiteral("headerTitle"));
    EXPECT_EQ(title->text(), loc.localized(QStringLiteral("settings.general.header")));
    EXPECT_NE(title->text(), QStringLiteral("General"));
    EXPECT_EQ(find<SettingsTabButton>(QStringLiteral("settings.tab.sync"))->text(),
              loc.localized(QStringLiteral("settings.tab.sync")));
}

TEST_F(SettingsViewTest, ThemeSegmentsAndPaletteCardsWriteTheDeviceLookAndRepaint)
{
    open(SettingsTab::appearance);
    const AppSettings before = store.settings();
    clickButton(QStringLiteral("theme.dark"));
    EXPECT_EQ(appearance.theme(), ThemeChoice::dark);
    EXPECT_TRUE(find<QPushButton>(QStringLiteral("theme.dark"))->isChecked());
    EXPECT_FALSE(find<QPushButton>(QStringLiteral("theme.system"))->isChecked());

    EXPECT_EQ(find(QStringLiteral("header:settings.appearance.header"))->findChild<QWidget *>(QStringLiteral("headerTile")),
              nullptr);
    click(find<PaletteCard>(QStringLiteral("paletteCard:brick")));
    EXPECT_EQ(appearance.palette(), PaletteID::brick);
    EXPECT_TRUE(find<PaletteCard>(QStringLiteral("paletteCard:brick"))->isSelected());
    EXPECT_FALSE(find<PaletteCard>(QStringLiteral("paletteCard:calamaio"))->isSelected());
    // The open page redraws in brick: tiled headers, brick's window colour.
    EXPECT_NE(find(QStringLiteral("header:settings.appearance.header"))->findChild<QWidget *>(QStringLiteral("headerTile")),
              nullptr);
    const QImage shot = page->grab().toImage();
    EXPECT_EQ(shot.pixelColor(3, shot.height() - 3).rgb(),
              Palette::named(PaletteID::brick).window.resolved().rgb());
    EXPECT_EQ(store.settings(), before);
    ApplicationAppearance::instance()->setForced(ApplicationAppearance::Forced::light);
}

TEST_F(SettingsViewTest, PaletteCardsShowTheStoredPrefix)
{
    open(SettingsTab::appearance);
    AppSettings settings = store.settings();
    settings.prefix = QStringLiteral(";");
    store.setSettings(settings);
    // The cards are made anew with the new prefix.
    const QImage before = find<PaletteCard>(QStringLiteral("paletteCard:calamaio"))->grab().toImage();
    settings.prefix = QString();
    store.setSettings(settings);
    const QImage after = find<PaletteCard>(QStringLiteral("paletteCard:calamaio"))->grab().toImage();
    EXPECT_NE(before, after);
}

// Each palette card shows its whole description in every language: a longer one wraps onto more
// lines and the card grows to hold them, where it used to end in an ellipsis after two lines.
TEST_F(SettingsViewTest, PaletteCardsShowTheirDescriptionsWholeInEveryLanguage)
{
    const QFont font = Typography::sized(TextStyle::subheadline);
    const int lineHeight = QFontMetrics(font).height();
    bool someWrappedPastTwoLines = false;
    for (const AppLanguage language : {AppLanguage::en, AppLanguage::de, AppLanguage::ru}) {
        loc.setLanguage(language);
        open(SettingsTab::appearance);
        for (const PaletteID id : PaletteIDs::allCases()) {
            const auto *card = find<PaletteCard>(QStringLiteral("paletteCard:") + PaletteIDs::rawValue(id));
            ASSERT_NE(card, nullptr);
            const QString help = loc.localized(QStringLiteral("palette.") + PaletteIDs::rawValue(id) + QStringLiteral(".help"));
            // The text's own height at the card's text width (8 pixels of margin each side).
            const int needed = QFontMetrics(font)
                                   .boundingRect(QRect(0, 0, card->width() - 16, 100000),
                                                 Qt::TextWordWrap | Qt::TextWrapAnywhere, help)
                                   .height();
            someWrappedPastTwoLines |= needed > 2 * lineHeight;
            // A card as wide as a line is tall holds two lines of description under the rest.
            const int room = card->height() - (card->heightForWidth(100000) - 2 * lineHeight);
            EXPECT_GE(room, needed) << language.rawValue().toStdString() << ' ' << help.toStdString();
        }
    }
    EXPECT_TRUE(someWrappedPastTwoLines) << "no description needs more than two lines here: the test shows nothing";
    loc.setLanguage(AppLanguage::en);
}

// Numbers on the page are written as the interface language writes them.
TEST_F(SettingsViewTest, TheLibraryNumbersFollowTheInterfaceLanguage)
{
    QList<Snippet> many;
    for (int i = 0; i < 1200; ++i)
        many.append(modified(QStringLiteral("s%1").arg(i), 1));
    store.setGroups({named(QStringLiteral("A"), many)});
    const struct {
        AppLanguage language;
        const char *expected;
    } cases[] = {
        {AppLanguage::en, "1,200"},
        {AppLanguage::de, "1.200"},
        {AppLanguage::ru, "1\u00a0200"},
    };
    for (const auto &c : cases) {
        loc.setLanguage(c.language);
        open(SettingsTab::about);
        EXPECT_EQ(labelText(QStringLiteral("settings.stats.snippets")), QString::fromUtf8(c.expected))
            << c.language.rawValue().toStdString();
    }
    loc.setLanguage(AppLanguage::en);
}

TEST_F(SettingsViewTest, AboutShowsTheLibraryNumbersAndTheBuild)
{
    store.setGroups({named(QStringLiteral("A"), {modified(QStringLiteral("a"), 1), modified(QStringLiteral("b"), 2)}),
                     named(QStringLiteral("B"), {}),
                     named(QStringLiteral("C"), {modified(QStringLiteral("c"), 3, {Fixtures::Disabled})}, false)});
    open(SettingsTab::about);
    EXPECT_EQ(labelText(QStringLiteral("settings.stats.snippets")), QStringLiteral("3"));
    EXPECT_EQ(labelText(QStringLiteral("settings.stats.expansions")), QStringLiteral("0"));
    EXPECT_TRUE(labelText(QStringLiteral("settings.about.version")).contains(SettingsView::appVersion()));
    EXPECT_NE(SettingsView::appVersion(), QStringLiteral("?"));
    // No updater stands behind the update controls here, so none is shown.
    ASSERT_FALSE(AppUpdater::shared().canCheck());
    EXPECT_EQ(find(QStringLiteral("settings.updates.checkNow")), nullptr);
    EXPECT_EQ(find(QStringLiteral("settings.updates.automatic")), nullptr);
    EXPECT_EQ(find(QStringLiteral("row:settings.updates.lastCheck")), nullptr);
    clickButton(QStringLiteral("settings.data.openLog"));
    EXPECT_EQ(opened, QStringList{Log::fileURL()});
}

// The page writes settings; whether the library file is written is the store's business: this
// device's expansion switch never reaches the file, the sound switch does after the debounce.
TEST_F(SettingsViewTest, TheStoreDecidesWhetherASwitchReachesTheLibraryFile)
{
    ASSERT_TRUE(store.saveNow().didSave());
    const auto fileBytes = [this] {
        QFile file(store.activeLocationURL());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = fileBytes();
    open(SettingsTab::general);
    click(find<InkSwitch>(QStringLiteral("settings.general.enableExpansion")));
    QTest::qWait(800);
    EXPECT_EQ(fileBytes(), before);
    click(find<InkSwitch>(QStringLiteral("settings.general.playSound")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return fileBytes() != before; }, 3000));
    EXPECT_TRUE(fileBytes().contains("\"playSoundOnExpand\" : true") || fileBytes().contains("\"playSoundOnExpand\": true"));
}

// The quick-add row explains how to bind quick add to a key of the desktop's own, with the
// command ready to copy.
TEST_F(SettingsViewTest, QuickAddRowOffersTheCommandToBind)
{
    open(SettingsTab::shortcuts);
    QString shown;
    QTimer::singleShot(0, [&shown] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        shown = dialog->findChild<QLineEdit *>(QStringLiteral("command"))->text();
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("copy")), Qt::LeftButton);
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    });
    clickButton(QStringLiteral("settings.quickAdd.openServices"));
    EXPECT_TRUE(shown.contains(QStringLiteral("org.ortix.Ortix.AddToOrtix"))) << shown.toStdString();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), shown);
}

} // namespace
