#include "LibraryPageFixture.h"

#include "Library/LibraryAlert.h"
#include "Settings/ApplicationChooser.h"
#include "Settings/QuickAddBindingHelp.h"
#include "Settings/SettingsPrompts.h"
#include "UI/ApplicationAppearance.h"
#include "UI/Contrast.h"
#include "UI/Palette.h"
#include "UI/View.h"
#include "WidgetPixels.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

// The program's dialogs are drawn in the palette of the window they come from, not in the
// toolkit's grey, and only a question about something that cannot be undone carries a warning.
namespace {

using Forced = ApplicationAppearance::Forced;

struct Seen
{
    QImage image;
    bool warns = false;
    QString name;
    QString title;
    Qt::WindowFlags flags;
};

class DialogLook : public LibraryPageFixture, public ::testing::WithParamInterface<Forced>
{
protected:
    void SetUp() override
    {
        ApplicationAppearance::instance()->setForced(GetParam());
        View::palette(&window, palette);
        window.resize(600, 400);
        window.show();
    }
    void TearDown() override { ApplicationAppearance::instance()->setForced(Forced::none); }

    // Opens a dialog with `open`, renders it once it shows, then dismisses it.
    Seen whenShown(const std::function<void()> &open)
    {
        Seen seen;
        QTimer::singleShot(50, [&seen] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            seen.name = dialog->objectName();
            seen.title = dialog->windowTitle();
            seen.flags = dialog->windowFlags();
            seen.image = dialog->grab().toImage();
            if (auto *box = qobject_cast<QMessageBox *>(dialog))
                seen.warns = box->icon() != QMessageBox::NoIcon || !box->iconPixmap().isNull();
            if (auto *asDialog = qobject_cast<QDialog *>(dialog))
                asDialog->reject();
        });
        open();
        return seen;
    }

    void expectInPalette(const Seen &seen, const char *what)
    {
        ASSERT_FALSE(seen.image.isNull()) << what << " did not show";
        const QString folder = QStringLiteral(ORTIX_GALLERY_DIR "/dialogs");
        ASSERT_TRUE(QDir().mkpath(folder));
        seen.image.save(QStringLiteral("%1/%2-%3.png")
                            .arg(folder, QString::fromLatin1(what), GetParam() == Forced::dark ? QStringLiteral("dark")
                                                                                               : QStringLiteral("light")));
        // The corner inside the frame is the dialog's own background.
        EXPECT_TRUE(near(seen.image.pixelColor(3, 3), palette.window.resolved(), 3))
            << what << ": " << describe(seen.image.pixelColor(3, 3)) << " instead of "
            << describe(palette.window.resolved());
    }

    // A question is neither minimised nor maximised, and every dialog names the program alike.
    static void expectFramed(const Seen &seen, const char *what)
    {
        EXPECT_EQ(seen.title, QGuiApplication::applicationDisplayName()) << what;
        EXPECT_TRUE(seen.flags.testFlag(Qt::WindowCloseButtonHint)) << what;
        EXPECT_TRUE(seen.flags.testFlag(Qt::CustomizeWindowHint)) << what << ": the toolkit's default buttons";
        EXPECT_FALSE(seen.flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)) << what;
    }

    // A palette whose window colour is far from the toolkit's grey in both looks.
    const Palette palette = Palette::named(PaletteID::brick);
    QWidget window;
};

TEST_P(DialogLook, QuestionsAskingForAValueCarryNoWarning)
{
    QLineEdit field;
    const Seen rename = whenShown([&] {
        LibraryAlert::ask(&window, QStringLiteral("Rename group"), QString(), QStringLiteral("Rename"),
                          QStringLiteral("Cancel"), &field);
    });
    expectInPalette(rename, "rename");
    expectFramed(rename, "rename");
    EXPECT_FALSE(rename.warns) << "renaming is not a danger";

    const Seen removal = whenShown([&] {
        LibraryAlert::ask(&window, QStringLiteral("Delete “Work”?"), QStringLiteral("Its 3 snippets go too."),
                          QStringLiteral("Delete"), QStringLiteral("Cancel"), nullptr,
                          LibraryAlert::Stakes::irreversible);
    });
    expectInPalette(removal, "delete");
    expectFramed(removal, "delete");
    EXPECT_TRUE(removal.warns) << "a deletion is confirmed under a warning";
}

TEST_P(DialogLook, SettingsDialogsTakeThePalette)
{
    // No portal on a bus that is not there: the file panels are Qt's dialog, dressed like the rest.
    SettingsView::Prompts prompts = SettingsPrompts::real(loc, nullptr, QDBusConnection(QStringLiteral("ortix.nobus")));
    const Seen confirm = whenShown([&] {
        prompts.confirm(&window, QStringLiteral("Restore the library?"), QStringLiteral("It replaces your current library."),
                        QStringLiteral("Restore"), QStringLiteral("Cancel"));
    });
    expectInPalette(confirm, "confirm");
    expectFramed(confirm, "confirm");
    const Seen help = whenShown([&] { QuickAddBindingHelp::show(&window, loc, QStringLiteral("Ctrl+Alt+A")); });
    expectInPalette(help, "how-it-works");
    expectFramed(help, "how-it-works");
    expectInPalette(whenShown([&] { prompts.openJson(&window, QStringLiteral("Choose a backup"), folder.path()); }),
                    "open-file");
    expectInPalette(whenShown([&] { prompts.saveJson(&window, QStringLiteral("Export"), QStringLiteral("Snippets.json"), folder.path()); }), "save-file");

    ApplicationChooser chooser(loc, {QStringLiteral("xterm")}, {}, &window);
    chooser.show();
    const Seen chosen{chooser.grab().toImage(), false, chooser.objectName(), chooser.windowTitle(), chooser.windowFlags()};
    expectInPalette(chosen, "application-chooser");
    expectFramed(chosen, "application-chooser");
}

std::string lookName(const ::testing::TestParamInfo<Forced> &info)
{
    return info.param == Forced::dark ? "dark" : "light";
}

INSTANTIATE_TEST_SUITE_P(Looks, DialogLook, ::testing::Values(Forced::light, Forced::dark), lookName);

} // namespace
