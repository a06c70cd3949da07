#include "LibraryPageFixture.h"

#include "Library/FillInForm.h"
#include "Library/GroupsSidebar.h"
#include "Library/ManagerView.h"
#include "Library/PreviewText.h"
#include "Library/SnippetEditor.h"
#include "Library/SnippetListModel.h"
#include "Library/SnippetListPane.h"
#include "UI/ApplicationAppearance.h"
#include "UI/Contrast.h"
#include "UI/Palette.h"
#include "UI/PaletteID.h"
#include "UI/Typography.h"
#include "WidgetPixels.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

struct Shot {
    PaletteID palette;
    bool dark;
    AppLanguage language;
};

std::string shotName(const ::testing::TestParamInfo<Shot> &info)
{
    return PaletteIDs::rawValue(info.param.palette).toStdString() + (info.param.dark ? "_dark_" : "_light_")
        + (info.param.language.rawValue() == u"pt-BR" ? std::string("ptBR") : info.param.language.rawValue().toStdString());
}

class LibraryGallery : public LibraryPageFixture, public ::testing::WithParamInterface<Shot>
{
protected:
    void SetUp() override
    {
        Typography::installApplicationFont();
        ApplicationAppearance::instance()->setForced(GetParam().dark ? ApplicationAppearance::Forced::dark
                                                                     : ApplicationAppearance::Forced::light);
        appearance.setPalette(GetParam().palette);
        loc.setLanguage(GetParam().language);
    }

    void TearDown() override { ApplicationAppearance::instance()->setForced(ApplicationAppearance::Forced::none); }

    QString file(const QString &what) const
    {
        const QString folder = QStringLiteral(ORTIX_GALLERY_DIR);
        EXPECT_TRUE(QDir().mkpath(folder));
        const Shot shot = GetParam();
        return folder + QStringLiteral("/library-") + what + u'-' + PaletteIDs::rawValue(shot.palette)
            + (shot.dark ? QStringLiteral("-dark-") : QStringLiteral("-light-")) + shot.language.rawValue()
            + QStringLiteral(".png");
    }
};

TEST_P(LibraryGallery, RendersThePageWithAConflictAndAFillInForm)
{
    Snippet sig = modified(QStringLiteral("sig"), 1, {Fixtures::CaseSensitive}, QStringLiteral("Signature"));
    sig.content = QStringLiteral("Kind regards,\nAda%key:tab%%|\n%date:dd/MM/yyyy%");
    Snippet clash = modified(QStringLiteral("sig"), 2, {}, QStringLiteral("Short signature"));
    Snippet addr = modified(QStringLiteral("addr"), 3, {Fixtures::Disabled});
    addr.content = QStringLiteral("1 Main Street");
    Snippet form = modified(QStringLiteral("mod"), 4);
    form.content = QStringLiteral("Dear %filltext:name=Name%, %fillpopup:name=choice:yes:no%");
    store.setGroups({named(QStringLiteral("Work"), {sig, addr, form}),
                     named(QStringLiteral("Personal"), {clash}),
                     named(QStringLiteral("Archive"), {}, false, QStringLiteral(";"))});
    access.setAvailability(Platform::InputAccessService::Availability::missingExtension);
    monitor.refresh();

    ManagerView view(store, loc, appearance, windowState, monitor);
    view.resize(1180, 780);
    view.show();
    auto *tab = qobject_cast<SnippetsTab *>(view.page());
    ASSERT_NE(tab, nullptr);
    // The editor as the user mostly sees it: loaded with a second choice after showing another.
    tab->selectSnippet(addr.id);
    QCoreApplication::processEvents();
    tab->selectSnippet(sig.id);
    QCoreApplication::processEvents();
    SnippetEditor *editor = tab->editor();
    ASSERT_NE(editor, nullptr);
    ASSERT_FALSE(editor->conflictRow()->isHidden());

    const QImage image = renderOver(&view, Qt::magenta);
    ASSERT_TRUE(image.save(file(QStringLiteral("page"))));

    const Palette palette = Palette::named(GetParam().palette);
    const auto at = [&view, &image](QWidget *widget, QPoint point) {
        return image.pixelColor(widget->mapTo(&view, point));
    };
    const auto expectNear = [](const QColor &actual, const QColor &expected, const char *what) {
        EXPECT_TRUE(near(actual, expected, 3)) << what << ": " << describe(actual) << " instead of " << describe(expected);
    };
    expectNear(image.pixelColor(4, 4), palette.window.resolved(), "top bar");
    QWidget *sidebar = tab->sidebar();
    expectNear(at(sidebar, QPoint(3, sidebar->height() - 70)), palette.sidebar.resolved(), "sidebar");
    QWidget *previewBox = editor->preview()->parentWidget();
    expectNear(at(previewBox, QPoint(previewBox->width() / 2, 3)), palette.field.resolved(), "preview");
    QWidget *banner = view.findChild<QWidget *>(QStringLiteral("permissionBanner"));
    expectNear(at(banner, QPoint(banner->width() / 2, banner->height() - 1)), palette.warn.resolved(), "banner bar");
    // The selections are in the palette's accent, the one colour of its buttons and switches.
    for (const char *name : {"groupList", "snippetList"}) {
        auto *list = view.findChild<QListView *>(QString::fromLatin1(name));
        ASSERT_TRUE(list && list->currentIndex().isValid()) << name;
        const QRect row = list->visualRect(list->currentIndex());
        expectNear(at(list->viewport(), QPoint(row.left() + 3, row.top() + 3)), palette.ink.resolved(), name);
    }
    // The page's standard controls are outlined like the settings page's: each edge stands out
    // from what it sits on by 3:1, in the light look and the dark.
    const auto edge = [&view, &image](QWidget *widget, QPoint point, QPoint outward) {
        const QPoint inView = widget->mapTo(&view, point);
        return Contrast::ratio(image.pixelColor(inView), image.pixelColor(inView + outward));
    };
    auto *bannerButton = view.findChild<QPushButton *>(QStringLiteral("permissionButton"));
    auto *sort = view.findChild<QComboBox *>(QStringLiteral("sort"));
    auto *date = view.findChild<QToolButton *>(QStringLiteral("insertDate"));
    auto *labelField = editor->findChild<QLineEdit *>(QStringLiteral("label"));
    ASSERT_TRUE(bannerButton && sort && date && labelField);
    EXPECT_GE(edge(bannerButton, QPoint(0, bannerButton->height() / 2), QPoint(-3, 0)), Contrast::controlMinimum)
        << "the banner's button";
    EXPECT_GE(edge(sort, QPoint(sort->width() / 2, 0), QPoint(0, -3)), Contrast::controlMinimum) << "the sort pop-up";
    EXPECT_GE(edge(date, QPoint(date->width() / 2, 0), QPoint(0, -3)), Contrast::controlMinimum)
        << "the insert bar's date button";
    EXPECT_GE(edge(labelField, QPoint(0, labelField->height() / 2), QPoint(-3, 0)), Contrast::controlMinimum) << "the label field";
    QScrollBar *bar = editor->verticalScrollBar();
    if (bar->isVisible()) {
        EXPECT_GE(edge(bar, QPoint(bar->width() / 2, 40), QPoint(-(bar->width() / 2) - 2, 0)), Contrast::controlMinimum)
            << "the editor's scroll handle";
    }

    // Every text of the page fits its label: nothing clipped.
    for (const QLabel *label : view.findChildren<QLabel *>()) {
        if (!label->isVisible() || label->wordWrap() || label->text().isEmpty() || !label->pixmap().isNull())
            continue;
        EXPECT_GE(label->width() + 1, label->fontMetrics().horizontalAdvance(label->text()))
            << "clipped: " << label->text().toStdString();
    }

    FillInForm popup(FillInKind::popup, loc, [](const QString &) {}, &view);
    popup.optionFields().at(0)->setText(QStringLiteral("yes"));
    popup.optionFields().at(1)->setText(QStringLiteral("a:b"));
    popup.show();
    popup.adjustSize();
    const QImage sheet = popup.grab().toImage();
    ASSERT_TRUE(sheet.save(file(QStringLiteral("form"))));
    EXPECT_FALSE(popup.insertButton()->isEnabled());
}

// The page with a search showing while the chosen snippet is typed into: the edited row takes the
// new text at once, beside the other hits.
TEST_P(LibraryGallery, RendersASearchWhileItsSnippetIsTypedInto)
{
    QList<Snippet> snippets{modified(QStringLiteral("sig"), 1, {}, QStringLiteral("Signature")),
                            modified(QStringLiteral("thx"), 2, {}, QStringLiteral("Thanks")),
                            modified(QStringLiteral("addr"), 3)};
    snippets[0].content = QStringLiteral("Kind regards,\nAda");
    snippets[1].content = QStringLiteral("Thanks and regards");
    snippets[2].content = QStringLiteral("1 Main Street");
    store.setGroups({named(QStringLiteral("Work"), snippets)});

    ManagerView view(store, loc, appearance, windowState, monitor);
    view.resize(1180, 780);
    view.show();
    auto *tab = qobject_cast<SnippetsTab *>(view.page());
    ASSERT_NE(tab, nullptr);
    tab->setSearchText(QStringLiteral("regards"));
    tab->selectSnippet(snippets[1].id);
    QCoreApplication::processEvents();
    QPlainTextEdit *area = tab->editor()->textArea();
    area->setFocus();
    area->moveCursor(QTextCursor::End);
    QTest::keyClicks(area, QStringLiteral(", Ada"));
    QCoreApplication::processEvents();

    QList<QString> contents;
    for (const SearchHit &hit : tab->list()->model()->hits())
        contents.append(hit.snippet.content);
    EXPECT_EQ(contents, (QList<QString>{QStringLiteral("Kind regards,\nAda"), QStringLiteral("Thanks and regards, Ada")}));
    const QImage image = renderOver(&view, Qt::magenta);
    ASSERT_TRUE(image.save(file(QStringLiteral("search"))));
}

// A library that could not be read, or whose folder is out of reach, is not shown as an empty
// one: the page says so and leads to the settings page, where the ways out are.
// More groups than the sidebar shows at once, one with a long name: the list scrolls up and down
// beside its thin bar, with no bar along its bottom.
TEST_P(LibraryGallery, RendersAGroupsListLongerThanTheWindow)
{
    QList<SnippetGroup> groups{named(QStringLiteral("Kundenkorrespondenz und Angebotsvorlagen"), {modified(QStringLiteral("sig"), 1)})};
    for (int i = 1; i <= 30; ++i)
        groups.append(named(QStringLiteral("Group %1").arg(i), {}));
    store.setGroups(groups);
    ManagerView view(store, loc, appearance, windowState, monitor);
    view.resize(1000, 560);
    view.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(renderOver(&view, Qt::magenta).save(file(QStringLiteral("many-groups"))));
    auto *list = view.findChild<QAbstractScrollArea *>(QStringLiteral("groupList"));
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
}

TEST_P(LibraryGallery, SaysWhenTheLibraryCannotBeReadOrReached)
{
    const QString unreadableFile = folder.filePath(QStringLiteral("unreadable.json"));
    {
        QFile file(unreadableFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"groups\": [");
    }
    Store unreadable(unreadableFile, defaults());
    ASSERT_TRUE(unreadable.loadFailure().has_value());
    const QString missingFolder = folder.filePath(QStringLiteral("Sync/Ortix"));
    Store unavailable(Store::Location{missingFolder + QStringLiteral("/Ortix-snippets.json"), true}, defaults(),
                      folder.filePath(QStringLiteral("local")), {});
    ASSERT_TRUE(unavailable.isLibraryUnavailable());

    const struct {
        const char *name;
        Store &store;
        QString title;
        QString bodyMentions;
        // Where the settings open: an unreachable sync folder is told on the Sync tab.
        SettingsTab settingsTab;
    } cases[] = {
        {"unreadable", unreadable, loc.localized(QStringLiteral("loadFailure.title")), QString(), SettingsTab::general},
        {"unavailable", unavailable, loc.localized(QStringLiteral("library.problem.unavailable.title")),
         QDir::toNativeSeparators(missingFolder), SettingsTab::sync},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        windowState.setShowingSettings(false);
        ManagerView view(c.store, loc, appearance, windowState, monitor);
        QList<SettingsTab> openedOn;
        view.setSettingsPageFactory([&](QWidget *parent, std::function<void()>) {
            openedOn.append(windowState.initialSettingsTab());
            return new QWidget(parent);
        });
        view.resize(1000, 640);
        view.show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(renderOver(&view, Qt::magenta).save(file(QString::fromLatin1(c.name))));

        auto *banner = view.findChild<QWidget *>(QStringLiteral("libraryProblemBanner"));
        ASSERT_NE(banner, nullptr);
        EXPECT_TRUE(banner->isVisible());
        EXPECT_EQ(view.findChild<QLabel *>(QStringLiteral("libraryProblemTitle"))->text(), c.title);
        EXPECT_TRUE(view.findChild<QLabel *>(QStringLiteral("libraryProblemBody"))->text().contains(c.bodyMentions));
        // The list no longer claims there are simply no snippets yet.
        auto *empty = view.findChild<QLabel *>(QStringLiteral("emptyText"));
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->text(), c.title);
        EXPECT_NE(empty->text(), loc.localized(QStringLiteral("snippets.empty.groupEmpty")));
        for (const QLabel *label : view.findChildren<QLabel *>()) {
            if (!label->isVisible() || label->wordWrap() || label->text().isEmpty() || !label->pixmap().isNull())
                continue;
            EXPECT_GE(label->width() + 1, label->fontMetrics().horizontalAdvance(label->text()))
                << "clipped: " << label->text().toStdString();
        }

        // Both ways lead to the settings page, whose own banner then stands alone.
        for (const char *button : {"libraryProblemButton", "emptyAction"}) {
            windowState.setShowingSettings(false);
            // The page left behind goes first, so only the one on screen is found.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
            auto *open = view.findChild<QPushButton *>(QString::fromLatin1(button));
            ASSERT_NE(open, nullptr) << button;
            open->click();
            EXPECT_TRUE(windowState.showingSettings()) << button;
            EXPECT_FALSE(banner->isVisible()) << button;
            ASSERT_FALSE(openedOn.isEmpty()) << button;
            EXPECT_EQ(openedOn.last(), c.settingsTab) << button;
            EXPECT_EQ(windowState.initialSettingsTab(), SettingsTab::general) << "only this once";
        }
    }
    windowState.setShowingSettings(false);
}

// While the library waits for the user's choice between this computer's edits and a version
// written elsewhere, the library page says so too, and leads to the settings, where the choice is.
TEST_P(LibraryGallery, SaysWhenTheLibraryWasChangedElsewhereUntilTheChoiceIsMade)
{
    store.setGroups({named(QStringLiteral("Work"), {modified(QStringLiteral("sig"), 1)})});
    ASSERT_TRUE(store.saveNow().didSave());
    windowState.setShowingSettings(false);
    ManagerView view(store, loc, appearance, windowState, monitor);
    view.setSettingsPageFactory([](QWidget *parent, std::function<void()>) { return new QWidget(parent); });
    view.resize(1000, 640);
    view.show();
    QCoreApplication::processEvents();
    auto *banner = view.findChild<QWidget *>(QStringLiteral("libraryProblemBanner"));
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(banner->isVisible());

    store.addGroup(QStringLiteral("Mine"));
    {
        StoreData theirs;
        theirs.groups = {named(QStringLiteral("Theirs"), {})};
        QFile file(store.activeLocationURL());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(theirs.encode());
    }
    EXPECT_FALSE(store.saveNow().didSave());
    ASSERT_TRUE(QTest::qWaitFor([this] { return store.remoteChange().has_value(); }, 2000));
    QCoreApplication::processEvents();
    ASSERT_TRUE(renderOver(&view, Qt::magenta).save(file(QStringLiteral("changed-elsewhere"))));
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(view.findChild<QLabel *>(QStringLiteral("libraryProblemTitle"))->text(),
              loc.localized(QStringLiteral("remoteChange.title")));
    EXPECT_EQ(view.findChild<QLabel *>(QStringLiteral("libraryProblemBody"))->text(),
              loc.localized(QStringLiteral("remoteChange.subtitle")));

    view.findChild<QPushButton *>(QStringLiteral("libraryProblemButton"))->click();
    EXPECT_TRUE(windowState.showingSettings());
    windowState.setShowingSettings(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(banner->isVisible());

    EXPECT_TRUE(store.resolveByKeepingLocal().outcome.didSave());
    QCoreApplication::processEvents();
    EXPECT_FALSE(banner->isVisible());
}

// Switching to the dark look restyles the open page's controls at once: the label field and
// the sort pop-up are outlined against the dark window, not the light one they were drawn on.
TEST_F(LibraryPageFixture, ControlsFollowTheLookWhileOpen)
{
    ApplicationAppearance::instance()->setForced(ApplicationAppearance::Forced::light);
    Snippet sig = modified(QStringLiteral("sig"), 1, {}, QStringLiteral("Signature"));
    store.setGroups({named(QStringLiteral("Work"), {sig})});
    ManagerView view(store, loc, appearance, windowState, monitor);
    view.resize(1000, 700);
    view.show();
    auto *tab = qobject_cast<SnippetsTab *>(view.page());
    ASSERT_NE(tab, nullptr);
    tab->selectSnippet(sig.id);
    QCoreApplication::processEvents();
    ASSERT_NE(tab->editor(), nullptr);

    ApplicationAppearance::instance()->setForced(ApplicationAppearance::Forced::dark);
    appearance.setPalette(PaletteID::petalo);
    QCoreApplication::processEvents();
    const QImage image = renderOver(&view, Qt::magenta);
    const auto edge = [&view, &image](QWidget *widget, QPoint point, QPoint outward) {
        const QPoint inView = widget->mapTo(&view, point);
        return Contrast::ratio(image.pixelColor(inView), image.pixelColor(inView + outward));
    };
    auto *labelField = tab->editor()->findChild<QLineEdit *>(QStringLiteral("label"));
    auto *sort = view.findChild<QComboBox *>(QStringLiteral("sort"));
    ASSERT_TRUE(labelField && sort);
    EXPECT_TRUE(near(image.pixelColor(4, 4), Palette::named(PaletteID::petalo).window.resolved(), 3)) << "the window";
    EXPECT_GE(edge(labelField, QPoint(0, labelField->height() / 2), QPoint(-3, 0)), Contrast::controlMinimum)
        << "the label field";
    EXPECT_GE(edge(sort, QPoint(sort->width() / 2, 0), QPoint(0, -3)), Contrast::controlMinimum) << "the sort pop-up";
    ApplicationAppearance::instance()->setForced(ApplicationAppearance::Forced::none);
}

// At the start after a quit that could not save, the library page offers the edits kept then:
// brought back beside what the library holds now, shown in the file manager, or dismissed.
TEST_P(LibraryGallery, OffersTheEditsKeptAtQuitUntilBroughtBackOrDismissed)
{
    const QString support = folder.filePath(QStringLiteral("support"));
    ASSERT_TRUE(QDir().mkpath(support));
    const QString library = folder.filePath(QStringLiteral("kept/store.json"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(library).path()));
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    StoreData now;
    now.groups = {named(QStringLiteral("Work"), {modified(QStringLiteral("sig"), 1)})};
    write(library, now.encode());
    StoreData kept;
    kept.groups = {named(QStringLiteral("Kept"), {modified(QStringLiteral("addr"), 2)})};
    const QString first = QDir(support).filePath(QStringLiteral("ortix-backup-unsaved-at-quit-2026-03-01-090000-000.json"));
    const QString second = QDir(support).filePath(QStringLiteral("ortix-backup-unsaved-at-quit-2026-03-02-090000-000.json"));
    write(first, "{\n  \"groups\": [\n");
    write(second, kept.encode());

    Store keptStore(Store::Location{library, false}, defaults(), support);
    ASSERT_EQ(keptStore.keptEditsFromQuit(), (QStringList{first, second}));
    windowState.setShowingSettings(false);
    ManagerView view(keptStore, loc, appearance, windowState, monitor);
    view.setSettingsPageFactory([](QWidget *parent, std::function<void()>) { return new QWidget(parent); });
    QStringList revealed;
    view.setFileRevealer([&revealed](const QString &path) { revealed.append(path); });
    view.resize(1000, 640);
    view.show();
    QCoreApplication::processEvents();

    auto *banner = view.findChild<QWidget *>(QStringLiteral("keptEditsBanner"));
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->isVisible());
    const auto label = [&view](const char *name) { return view.findChild<QLabel *>(QString::fromLatin1(name))->text(); };
    const auto button = [&view](const char *name) { return view.findChild<QPushButton *>(QString::fromLatin1(name)); };
    EXPECT_EQ(label("keptEditsTitle"), loc.localized(QStringLiteral("keptEdits.title")));
    EXPECT_EQ(label("keptEditsBody"), loc.localized(QStringLiteral("keptEdits.body"), {QDir::toNativeSeparators(first)}));
    for (const char *name : {"keptEditsBringBack", "keptEditsShow", "keptEditsDismiss"}) {
        QPushButton *b = button(name);
        ASSERT_NE(b, nullptr) << name;
        EXPECT_TRUE(b->isVisible()) << name;
        EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text())) << "clipped: " << b->text().toStdString();
    }
    ASSERT_TRUE(renderOver(&view, Qt::magenta).save(file(QStringLiteral("kept-edits"))));

    QTest::mouseClick(button("keptEditsShow"), Qt::LeftButton);
    EXPECT_EQ(revealed, QStringList{first});

    // The oldest copy is not a library: it stays offered, and the banner says why.
    QTest::mouseClick(button("keptEditsBringBack"), Qt::LeftButton);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_TRUE(label("keptEditsBody").startsWith(loc.localized(QStringLiteral("keptEdits.failed"), {QString()})));
    EXPECT_TRUE(label("keptEditsBody").contains(QStringLiteral("(line 3, column 1)"))) << label("keptEditsBody").toStdString();
    ASSERT_TRUE(renderOver(&view, Qt::magenta).save(file(QStringLiteral("kept-edits-failed"))));
    EXPECT_EQ(keptStore.keptEditsFromQuit(), (QStringList{first, second}));

    // Dismissed, it stays on disk; the next copy is offered, and brought back beside the library.
    QTest::mouseClick(button("keptEditsDismiss"), Qt::LeftButton);
    EXPECT_TRUE(QFileInfo::exists(first));
    EXPECT_EQ(label("keptEditsBody"), loc.localized(QStringLiteral("keptEdits.body"), {QDir::toNativeSeparators(second)}));
    QTest::mouseClick(button("keptEditsBringBack"), Qt::LeftButton);
    QStringList names;
    for (const SnippetGroup &group : keptStore.groups())
        names.append(group.name);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Work"), QStringLiteral("Kept")}));
    EXPECT_FALSE(banner->isVisible());
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_TRUE(Store(Store::Location{library, false}, defaults(), support).keptEditsFromQuit().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Shots, LibraryGallery,
                         ::testing::Values(Shot{PaletteID::calamaio, false, AppLanguage::en},
                                           Shot{PaletteID::calamaio, true, AppLanguage::it},
                                           Shot{PaletteID::brick, false, AppLanguage::it},
                                           Shot{PaletteID::brick, true, AppLanguage::en},
                                           Shot{PaletteID::watercolour, false, AppLanguage::de},
                                           Shot{PaletteID::petalo, true, AppLanguage::ru}),
                         shotName);

} // namespace
