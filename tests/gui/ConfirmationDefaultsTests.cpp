#include "LibraryFixture.h"

#include "Library/LibraryAlert.h"
#include "Settings/SettingsPrompts.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

// Return in a question that deletes or replaces something for good presses Cancel, as on GNOME and
// KDE; the user reaches the other button on purpose, and Return then presses the button they
// reached. A question that only asks for a value keeps its confirming button as the default.
namespace {

class ConfirmationDefaults : public LibraryFixture
{
protected:
    void SetUp() override
    {
        window.resize(400, 300);
        window.show();
    }

    // Opens the question with `ask`, sends it `keys` through its window as the user types them,
    // and answers what `ask` returned. Tab moves the focus the other way round with Shift.
    bool answer(const std::function<bool()> &ask, const QList<QKeyCombination> &keys)
    {
        QTimer::singleShot(50, [&keys] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            for (const QKeyCombination key : keys)
                QTest::keyClick(dialog->windowHandle(), key.key(), key.keyboardModifiers());
        });
        return ask();
    }

    QWidget window;
};

TEST_F(ConfirmationDefaults, ReturnCancelsWhatCannotBeUndoneAndPressesTheButtonReached)
{
    SettingsView::Prompts prompts = SettingsPrompts::real(loc, nullptr, QDBusConnection(QStringLiteral("ortix.nobus")));
    const std::function<bool()> deleteGroup = [this] {
        return LibraryAlert::ask(&window, QStringLiteral("Delete “Work”?"), QStringLiteral("Its 500 snippets go too."),
                                 QStringLiteral("Delete"), QStringLiteral("Cancel"), nullptr,
                                 LibraryAlert::Stakes::irreversible);
    };
    const std::function<bool()> restore = [&] {
        return prompts.confirm(&window, QStringLiteral("Restore the library?"),
                               QStringLiteral("It replaces your current library."), QStringLiteral("Restore"),
                               QStringLiteral("Cancel"));
    };
    QLineEdit field;
    field.setText(QStringLiteral("Work"));
    const std::function<bool()> rename = [&] {
        return LibraryAlert::ask(&window, QStringLiteral("Rename group"), QString(), QStringLiteral("Rename"),
                                 QStringLiteral("Cancel"), &field);
    };
    const QKeyCombination enter(Qt::Key_Return);
    const QKeyCombination back(Qt::ShiftModifier, Qt::Key_Tab);
    const struct {
        const char *name;
        std::function<bool()> ask;
        QList<QKeyCombination> keys;
        bool confirmed;
    } cases[] = {
        {"delete group, Return", deleteGroup, {enter}, false},
        {"delete group, to Delete and Return", deleteGroup, {back, enter}, true},
        {"restore, Return", restore, {enter}, false},
        {"restore, to Restore and Return", restore, {back, enter}, true},
        {"rename, Return in the field", rename, {enter}, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(answer(c.ask, c.keys), c.confirmed) << c.name;
}

} // namespace
