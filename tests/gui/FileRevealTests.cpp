#include "PrivateSessionBus.h"

#include "Localization/LocalizationManager.h"
#include "Settings/SettingsPrompts.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A file manager on the test's own bus, answering ShowItems from a thread of its own (the call
// under test blocks the main thread).
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList shown;

public Q_SLOTS:
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId);
        shown += uris;
    }
};

class FileRevealTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("Backups")));
        QFile library(file);
        ASSERT_TRUE(library.open(QIODevice::WriteOnly));
        thread.start();
    }

    void TearDown() override
    {
        thread.quit();
        thread.wait();
        delete fileManager;
    }

    void startFileManager()
    {
        QDBusConnection service = bus.connect(QStringLiteral("file manager"));
        fileManager = new FakeFileManager;
        fileManager->moveToThread(&thread);
        ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), fileManager,
                                           QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    }

    // The default handler as a test sees it: what it was given, and whether it could start.
    SettingsPrompts::DefaultHandler handler(bool starts)
    {
        return [this, starts](const QUrl &url) {
            handed.append(url.toLocalFile());
            return starts;
        };
    }

    SettingsPrompts::PathNotice notice()
    {
        return [this](const QString &path) { noticed.append(path); };
    }

    PrivateSessionBus bus;
    QThread thread;
    FakeFileManager *fileManager = nullptr;
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Ortix.json"));
    const QString backups = folder.filePath(QStringLiteral("Backups"));
    QStringList handed;
    QStringList noticed;
};

TEST_F(FileRevealTest, TheFileManagerShowsTheFileWhenOneAnswers)
{
    startFileManager();
    SettingsPrompts::reveal(file, bus.connect(QStringLiteral("client")), handler(true), notice());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fileManager->shown.isEmpty(); }, 3000));
    EXPECT_EQ(fileManager->shown, QStringList{QUrl::fromLocalFile(file).toString()});
    EXPECT_TRUE(handed.isEmpty());
    EXPECT_TRUE(noticed.isEmpty());
}

// Without a file manager the folder goes to the desktop's default handler; when none takes it,
// the user is shown the path.
TEST_F(FileRevealTest, WithoutAFileManagerTheFolderOpensOrItsPathIsShown)
{
    const QDBusConnection client = bus.connect(QStringLiteral("client"));
    const struct {
        QString path;
        bool handlerStarts;
        QString expectedFolder;
    } cases[] = {
        {file, true, folder.path()},
        {backups, true, backups},
        {file, false, folder.path()},
        {backups, false, backups},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString() + (c.handlerStarts ? " opens" : " fails"));
        handed.clear();
        noticed.clear();
        SettingsPrompts::reveal(c.path, client, handler(c.handlerStarts), notice());
        EXPECT_EQ(handed, QStringList{c.expectedFolder});
        EXPECT_EQ(noticed, c.handlerStarts ? QStringList() : QStringList{c.expectedFolder});
    }

    handed.clear();
    noticed.clear();
    SettingsPrompts::open(file, handler(false), notice());
    EXPECT_EQ(handed, QStringList{file});
    EXPECT_EQ(noticed, QStringList{file});
}

TEST_F(FileRevealTest, ThePathIsShownAsTextToCopy)
{
    QTemporaryDir root;
    UserDefaults defaults{QString(), root.path()};
    LocalizationManager loc{defaults};
    loc.setLanguage(AppLanguage::en);
    const QString path = folder.filePath(QStringLiteral("<b>odd</b> name"));
    QString shown;
    Qt::TextInteractionFlags flags;
    QTimer::singleShot(0, [&] {
        QMessageBox *box = nullptr;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->objectName() == QStringLiteral("settings.files.openFailed"))
                box = qobject_cast<QMessageBox *>(window);
        }
        ASSERT_NE(box, nullptr);
        if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
            shown = label->text();
            flags = label->textInteractionFlags();
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
        }
        box->accept();
    });
    SettingsPrompts::showPath(nullptr, loc, path);
    EXPECT_TRUE(shown.startsWith(loc.localized(QStringLiteral("settings.files.openFailed"))));
    EXPECT_TRUE(shown.endsWith(u'\n' + path)) << shown.toStdString();
    EXPECT_TRUE(flags.testFlag(Qt::TextSelectableByMouse));
}

} // namespace

#include "FileRevealTests.moc"
