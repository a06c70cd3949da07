#include "SettingsFixture.h"

#include "Settings/ApplicationChooser.h"
#include "Settings/DesktopEntries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

void writeEntry(const QString &path, const QByteArray &body)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\n" + body);
}

// Installed applications in temporary XDG data folders: a user folder that hides a system entry
// of the same id, an entry in a vendor subfolder, a hidden one, one run in a terminal and one with
// a window class.
class ExcludedApplicationsTest : public SettingsFixture
{
protected:
    ExcludedApplicationsTest()
        : savedHome(qgetenv("XDG_DATA_HOME"))
        , savedDirs(qgetenv("XDG_DATA_DIRS"))
    {
        const QString user = folder.filePath(QStringLiteral("user"));
        const QString system = folder.filePath(QStringLiteral("system"));
        writeEntry(user + QStringLiteral("/applications/org.example.Editor.desktop"),
                   "Name=Editor\nIcon=accessories-text-editor\nStartupWMClass=ExampleEditor\n");
        writeEntry(system + QStringLiteral("/applications/org.example.Editor.desktop"), "Name=Old Editor\n");
        writeEntry(system + QStringLiteral("/applications/vendor/mail.desktop"), "Name=Mail\n");
        writeEntry(system + QStringLiteral("/applications/helper.desktop"), "Name=Helper\nNoDisplay=true\n");
        writeEntry(system + QStringLiteral("/applications/tk.desktop"), "Name=Tk Demo\nStartupWMClass=Tk\n");
        // Runs in a terminal's window, so it cannot be told apart from the terminal.
        writeEntry(system + QStringLiteral("/applications/htop.desktop"), "Name=Htop\nTerminal=true\n");
        qputenv("XDG_DATA_HOME", user.toLocal8Bit());
        qputenv("XDG_DATA_DIRS", system.toLocal8Bit());
    }

    ~ExcludedApplicationsTest() override
    {
        qputenv("XDG_DATA_HOME", savedHome);
        qputenv("XDG_DATA_DIRS", savedDirs);
    }

    QByteArray savedHome;
    QByteArray savedDirs;
};

TEST_F(ExcludedApplicationsTest, DesktopEntriesGiveNamesAndWindowClasses)
{
    const QList<DesktopEntries::Entry> entries = DesktopEntries::installed();
    QStringList seen;
    for (const DesktopEntries::Entry &entry : entries)
        seen.append(entry.name + QLatin1Char('=') + entry.identifier);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Editor=ExampleEditor"), QStringLiteral("Mail=vendor-mail"),
                                 QStringLiteral("Tk Demo=Tk")}));
    EXPECT_EQ(DesktopEntries::displayName(QStringLiteral("ExampleEditor")), QStringLiteral("Editor"));
    EXPECT_EQ(DesktopEntries::displayName(QStringLiteral("org.example.Editor")), QStringLiteral("Editor"));
    EXPECT_EQ(DesktopEntries::displayName(QStringLiteral("Gimp-2.10")), QStringLiteral("Gimp-2.10"));
}

TEST_F(ExcludedApplicationsTest, ChooserAddsSeveralAtOnceSkippingListedOnes)
{
    AppSettings settings = store.settings();
    settings.excludedWindowClasses = {QStringLiteral("Tk")};
    store.setSettings(settings);
    windows.setOpenWindowClasses({QStringLiteral("XTerm"), QStringLiteral("Tk")});
    open(SettingsTab::general);
    EXPECT_EQ(find(QStringLiteral("settings.excluded.empty")), nullptr);
    EXPECT_EQ(find(QStringLiteral("excluded:Tk"))->findChild<QLabel *>(QStringLiteral("row2Title"))->text(),
              QStringLiteral("Tk Demo"));

    // The user picks XTerm among the open windows, Tk again and Mail, then confirms.
    bool answered = false;
    QTimer::singleShot(0, [&] {
        auto *chooser = qobject_cast<ApplicationChooser *>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        QListWidget *list = chooser->list();
        for (int row = 0; row < list->count(); ++row) {
            const QString text = list->item(row)->text();
            if (text == QStringLiteral("XTerm") || text == QStringLiteral("Mail") || text.startsWith(QStringLiteral("Tk Demo (")))
                list->item(row)->setSelected(true);
        }
        answered = true;
        QTest::mouseClick(chooser->findChild<QPushButton *>(QStringLiteral("choose")), Qt::LeftButton);
    });
    page->prompts().chooseApplications = [this](QWidget *parent) {
        return ApplicationChooser::choose(parent, loc, &windows);
    };
    clickButton(QStringLiteral("settings.excluded.add"));
    // The rows below exist only once the chooser answered: stop here rather than read through null.
    ASSERT_TRUE(answered);
    EXPECT_EQ(store.settings().excludedWindowClasses,
              (QStringList{QStringLiteral("Tk"), QStringLiteral("XTerm"), QStringLiteral("vendor-mail")}));
    EXPECT_EQ(find(QStringLiteral("excluded:vendor-mail"))->findChild<QLabel *>(QStringLiteral("row2Title"))->text(),
              QStringLiteral("Mail"));
    EXPECT_EQ(find(QStringLiteral("excluded:XTerm"))->findChild<QLabel *>(QStringLiteral("row2Title"))->text(),
              QStringLiteral("XTerm"));

    const AppSettings before = store.settings();
    click(find(QStringLiteral("excluded:XTerm"))->findChild<QPushButton *>(QStringLiteral("settings.excluded.remove")));
    AppSettings expected = before;
    expected.excludedWindowClasses = {QStringLiteral("Tk"), QStringLiteral("vendor-mail")};
    EXPECT_EQ(store.settings(), expected);
}

TEST_F(ExcludedApplicationsTest, CancellingTheChooserChangesNothing)
{
    open(SettingsTab::general);
    EXPECT_NE(find(QStringLiteral("settings.excluded.empty")), nullptr);
    QTimer::singleShot(0, [] {
        if (auto *chooser = qobject_cast<ApplicationChooser *>(QApplication::activeModalWidget())) {
            chooser->list()->item(1)->setSelected(true);
            QTest::mouseClick(chooser->findChild<QPushButton *>(QStringLiteral("cancel")), Qt::LeftButton);
        }
    });
    page->prompts().chooseApplications = [this](QWidget *parent) {
        return ApplicationChooser::choose(parent, loc, &windows);
    };
    const AppSettings before = store.settings();
    clickButton(QStringLiteral("settings.excluded.add"));
    EXPECT_EQ(store.settings(), before);
}

} // namespace

namespace {

// The keyboard way through the chooser: Space picks the first open window, Return confirms.
TEST_F(ExcludedApplicationsTest, SpaceAndReturnChooseTheFirstOpenWindow)
{
    ApplicationChooser chooser(loc, {QStringLiteral("Wish"), QStringLiteral("XTerm")}, DesktopEntries::installed());
    chooser.show();
    EXPECT_TRUE(chooser.chosen().isEmpty());
    QTest::keyClick(chooser.list(), Qt::Key_Space);
    EXPECT_EQ(chooser.chosen(), QStringList{QStringLiteral("Wish")});
    QTest::keyClick(chooser.list(), Qt::Key_Return);
    EXPECT_EQ(chooser.result(), QDialog::Accepted);
}

} // namespace
