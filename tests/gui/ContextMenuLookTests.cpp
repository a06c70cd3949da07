#include "FloatingPanels.h"
#include "LibraryPageFixture.h"
#include "SettingsFixture.h"
#include "WidgetPixels.h"

#include "Panels/FillInPanel.h"
#include "Library/ManagerView.h"
#include "UI/ApplicationAppearance.h"

#include <QAbstractSpinBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include <gtest/gtest.h>

// The menus the program's text fields open on a right click (Undo, Cut, Copy, Paste, ...) are
// drawn in the program's look, light or dark, like every other menu it draws: a style given to a
// field must not reach the menu it opens and leave that menu see-through or in the field's colours.

namespace {

using Forced = ApplicationAppearance::Forced;

// The colour most of the image's pixels have: a menu's surface.
QColor surface(const QImage &image)
{
    return QColor::fromRgb(mostCommon(colourCounts(image, image.rect())));
}

// A menu of the program's own as the tray and the windows' menus are drawn now.
QColor programMenuSurface()
{
    QMenu menu;
    menu.addAction(QStringLiteral("Copy"));
    menu.addAction(QStringLiteral("Paste"));
    menu.popup(QPoint(20, 20));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&menu));
    const QColor colour = surface(renderOver(&menu, Qt::magenta));
    menu.hide();
    return colour;
}

bool opensAStandardMenu(QWidget *widget)
{
    if (widget->contextMenuPolicy() != Qt::DefaultContextMenu)
        return false;
    if (qobject_cast<QLineEdit *>(widget) || qobject_cast<QPlainTextEdit *>(widget)
        || qobject_cast<QTextEdit *>(widget) || qobject_cast<QAbstractSpinBox *>(widget))
        return true;
    const auto *label = qobject_cast<QLabel *>(widget);
    return label && label->textInteractionFlags().testFlag(Qt::TextSelectableByMouse);
}

QString nameOf(const QWidget *widget)
{
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

// Right-clicks every field of the window that opens the standard menu, in the light and the dark
// look, and compares the menu that opens with the program's own menus. `open` shows the window in
// the look of the moment. The menus go to the gallery. Adds the fields right-clicked to `checked`.
void expectFieldMenusInTheProgramsLook(const std::function<QWidget *()> &open, const QString &windowName,
                                       int &checked)
{
    const QString folder = QStringLiteral(ORTIX_GALLERY_DIR "/field-menus");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const Forced look : {Forced::light, Forced::dark}) {
        ApplicationAppearance::instance()->setForced(look);
        const QColor expected = programMenuSurface();
        const QString lookName = look == Forced::dark ? QStringLiteral("dark") : QStringLiteral("light");
        QWidget *window = open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        for (QWidget *field : window->findChildren<QWidget *>()) {
            if (!field->isVisibleTo(window) || !field->isEnabled() || !opensAStandardMenu(field))
                continue;
            // A scroll area's text is clicked on its viewport, where the pointer is.
            auto *area = qobject_cast<QAbstractScrollArea *>(field);
            QWidget *clicked = area ? area->viewport() : field;
            QTest::mouseClick(window->windowHandle(), Qt::RightButton, {},
                              clicked->mapTo(window, clicked->rect().center()));
            QPointer<QMenu> menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            ASSERT_FALSE(menu.isNull()) << windowName.toStdString() << ": no menu from " << nameOf(field).toStdString();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
            const QImage shot = renderOver(menu, Qt::magenta);
            shot.save(QStringLiteral("%1/%2-%3-%4.png").arg(folder, windowName, nameOf(field), lookName));
            EXPECT_TRUE(near(surface(shot), expected, 6))
                << windowName.toStdString() << ", " << lookName.toStdString() << ": the menu of "
                << nameOf(field).toStdString() << " is drawn on " << describe(surface(shot)) << ", the program's menus on "
                << describe(expected);
            menu->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ++checked;
        }
    }
    ApplicationAppearance::instance()->setForced(Forced::none);
}

class FieldMenus : public LibraryPageFixture
{
protected:
    void SetUp() override
    {
        Snippet sig = modified(QStringLiteral("sig"), 1, {}, QStringLiteral("Signature"));
        sig.content = QStringLiteral("Kind regards,\nAda");
        store.setGroups({named(QStringLiteral("Work"), {sig})});
        m_sig = sig.id;
    }

    void TearDown() override
    {
        closeFloatingPanels(m_fillIn);
        ApplicationAppearance::instance()->setForced(Forced::none);
    }

    QUuid m_sig;
    QPointer<QWidget> m_fillIn;
};

TEST_F(FieldMenus, LibraryPage)
{
    std::unique_ptr<ManagerView> view;
    int checked = 0;
    expectFieldMenusInTheProgramsLook(
        [&]() -> QWidget * {
            view = std::make_unique<ManagerView>(store, loc, appearance, windowState, monitor);
            view->resize(1100, 700);
            view->show();
            if (auto *tab = qobject_cast<SnippetsTab *>(view->page()))
                tab->selectSnippet(m_sig);
            return view.get();
        },
        QStringLiteral("library"), checked);
    EXPECT_GE(checked, 2 * 3) << "the search field, the abbreviation, the label and the text, in each look";
}

TEST_F(FieldMenus, QuickAddSearchPaletteAndFillIn)
{
    int quickAdd = 0;
    expectFieldMenusInTheProgramsLook(
        [&] {
            return QuickAddPanel::present(QStringLiteral("Thanks for your message!"), store, loc, appearance,
                                          [](const Snippet &) {});
        },
        QStringLiteral("quick-add"), quickAdd);
    EXPECT_GE(quickAdd, 2 * 3) << "the abbreviation, the label and the text, in each look";
    int searchPalette = 0;
    expectFieldMenusInTheProgramsLook(
        [&]() -> QWidget * {
            if (InlineSearchPanel *open = InlineSearchPanel::panel())
                open->close();
            return InlineSearchPanel::open(store, loc, appearance, PanelActivation{}, [](const Snippet &, const auto &) {});
        },
        QStringLiteral("search-palette"), searchPalette);
    EXPECT_GE(searchPalette, 2) << "the search field, in each look";
    const QList<FillField> fields = {
        FillField{1, QStringLiteral("Name"), FillField::Kind::Text{}, QStringLiteral("Ada")},
        FillField{2, QStringLiteral("Address"), FillField::Kind::Area{}, QStringLiteral("1 Main Street")},
    };
    int fillIn = 0;
    expectFieldMenusInTheProgramsLook(
        [&]() -> QWidget * {
            if (m_fillIn)
                m_fillIn->close();
            m_fillIn = FillInPanel::present(QString(), fields, loc, [](const auto &) {});
            return m_fillIn;
        },
        QStringLiteral("fill-in"), fillIn);
    EXPECT_GE(fillIn, 2 * 2) << "the line and the area, in each look";
}

class SettingsFieldMenus : public SettingsFixture
{
};

TEST_F(SettingsFieldMenus, EveryTab)
{
    int checked = 0;
    for (SettingsTab tab : {SettingsTab::general, SettingsTab::shortcuts, SettingsTab::sync, SettingsTab::appearance,
                            SettingsTab::about}) {
        expectFieldMenusInTheProgramsLook([&] { return &open(tab); },
                                          QStringLiteral("settings-") + SettingsTabs::rawValue(tab), checked);
    }
    EXPECT_GT(checked, 0);
}

} // namespace
