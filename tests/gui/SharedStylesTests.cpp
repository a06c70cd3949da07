#include "UI/AppIconArtwork.h"
#include "UI/ApplicationAppearance.h"
#include "UI/Contrast.h"
#include "UI/InkSwitch.h"
#include "UI/InkToggle.h"
#include "UI/PaletteBox.h"
#include "UI/Typography.h"
#include "UI/View.h"

#include "WidgetPixels.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

const QColor background = Qt::white;

class SharedStylesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ApplicationAppearance::instance()->setForced(ApplicationAppearance::Forced::light);
        Typography::installApplicationFont();
    }

    // A window root with the palette applied and one toggle in it.
    InkToggle *toggleIn(QWidget &root, PaletteID id)
    {
        View::palette(&root, Palette::named(id));
        auto *layout = new QVBoxLayout(&root);
        auto *toggle = new InkToggle(QStringLiteral("Play a sound"), &root);
        layout->addWidget(toggle);
        root.resize(300, 40);
        root.show();
        return toggle;
    }

    static void waitForKnob(InkSwitch *button, qreal position)
    {
        for (int i = 0; i < 100 && !qFuzzyCompare(button->knobPosition(), position); ++i)
            QTest::qWait(10);
        ASSERT_EQ(button->knobPosition(), position);
    }
};

TEST_F(SharedStylesTest, ASwitchOffThenTappedOnShowsEveryLayerInThePalettesColours)
{
    for (PaletteID id : PaletteIDs::allCases()) {
        const std::string name = PaletteIDs::rawValue(id).toStdString();
        QWidget root;
        InkToggle *toggle = toggleIn(root, id);
        InkSwitch *button = toggle->switchButton();
        const Palette p = Palette::named(id);
        ASSERT_EQ(button->size(), QSize(36, 16));

        QImage off = renderOver(button, background);
        EXPECT_TRUE(near(off.pixelColor(13, 8), Qt::white)) << name << ": knob is white and leading";
        // Subdued, yet a control that can be seen on what is behind it.
        const QColor offTrack = off.pixelColor(30, 8);
        EXPECT_GE(Contrast::ratio(offTrack, background), Contrast::controlMinimum) << name << ": " << describe(offTrack);
        EXPECT_LE(Contrast::ratio(offTrack, background), Contrast::ratio(p.muted.resolved(), background))
            << name << ": " << describe(offTrack) << " is stronger than the subdued text";

        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(18, 8));
        EXPECT_TRUE(toggle->isChecked()) << name;
        waitForKnob(button, 1.0);

        const QImage on = renderOver(button, background);
        const QColor track = (p.switchColor ? *p.switchColor : p.ink).resolved();
        const QColor knob = (p.switchKnobColor ? *p.switchKnobColor : p.onInk).resolved();
        EXPECT_TRUE(near(on.pixelColor(23, 8), knob)) << name << ": knob trailing";
        EXPECT_TRUE(near(on.pixelColor(8, 8), knob, 40)) << name << ": on-mark";
        EXPECT_TRUE(near(on.pixelColor(8, 3), track)) << name << ": track above the on-mark";
        EXPECT_TRUE(near(on.pixelColor(4, 8), track)) << name << ": track beside the on-mark";
    }
}

TEST_F(SharedStylesTest, BrickHasSquareCornersAndTheOthersACapsule)
{
    for (PaletteID id : PaletteIDs::allCases()) {
        QWidget root;
        InkSwitch *button = toggleIn(root, id)->switchButton();
        const QImage off = renderOver(button, background);
        const QColor corner = off.pixelColor(1, 1);
        if (id == PaletteID::brick)
            EXPECT_FALSE(near(corner, background)) << "corner radius 3 covers pixel (1, 1)";
        else
            EXPECT_TRUE(near(corner, background, 0)) << PaletteIDs::rawValue(id).toStdString();
    }
}

TEST_F(SharedStylesTest, OnlyTheSwitchTakesTheClickAndItSlides)
{
    QWidget root;
    InkToggle *toggle = toggleIn(root, PaletteID::calamaio);
    QSignalSpy toggled(toggle, &InkToggle::toggled);

    QTest::mouseClick(toggle->label(), Qt::LeftButton);
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(toggled.count(), 0);

    // A corner outside the rounded track is still part of the switch.
    InkSwitch *button = toggle->switchButton();
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(0, 0));
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(toggled.count(), 1);
    EXPECT_LT(button->knobPosition(), 1.0) << "the knob slides rather than jumps";
    waitForKnob(button, 1.0);

    // A state set from code shows at once.
    toggle->setChecked(false);
    EXPECT_EQ(button->knobPosition(), 0.0);
    EXPECT_EQ(toggled.count(), 2);

    // The switch sits at the trailing edge, the label at the leading one.
    EXPECT_EQ(button->geometry().right(), toggle->width() - 1);
    EXPECT_EQ(toggle->label()->geometry().left(), 0);
}

TEST_F(SharedStylesTest, TheSwitchIsOneAccessibleButtonWithValueOneOrZero)
{
    QWidget root;
    InkToggle *toggle = toggleIn(root, PaletteID::petalo);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(toggle->switchButton());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->childCount(), 0);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Play a sound"));
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("0"));
    EXPECT_FALSE(accessible->state().checked);

    QAccessibleActionInterface *actions = accessible->actionInterface();
    ASSERT_NE(actions, nullptr);
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("1"));
    EXPECT_TRUE(accessible->state().checked);
}

TEST_F(SharedStylesTest, PaletteBoxPutsDividersBetweenRowsOnly)
{
    const Palette p = Palette::named(PaletteID::watercolour);
    PaletteBox one(p);
    one.addRow(new QLabel(QStringLiteral("Only row")));
    EXPECT_TRUE(one.dividers().isEmpty());

    PaletteBox box(p);
    QList<QLabel *> rows;
    for (const char *text : {"First", "Second", "Third"}) {
        rows << new QLabel(QString::fromLatin1(text));
        box.addRow(rows.last());
    }
    box.resize(240, box.sizeHint().height());
    box.show();
    ASSERT_EQ(box.dividers().size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QRect divider = box.dividers()[i]->geometry();
        EXPECT_EQ(divider.height(), 1);
        EXPECT_GE(divider.top(), rows[i]->geometry().bottom());
        EXPECT_LE(divider.bottom(), rows[i + 1]->geometry().top());
        EXPECT_EQ(divider.left(), 14);
    }
    EXPECT_EQ(rows.first()->geometry().top(), 4);

    rows[1]->hide();
    EXPECT_EQ(box.dividers().size(), 1);
    rows[1]->show();
    EXPECT_EQ(box.dividers().size(), 2);
    delete rows[2];
    EXPECT_EQ(box.dividers().size(), 1);
    EXPECT_EQ(box.rows().size(), 2);
}

TEST_F(SharedStylesTest, PaletteBoxFillsWithSidebarAndStrokesItsBorderInside)
{
    for (PaletteID id : {PaletteID::calamaio, PaletteID::brick}) {
        const Palette p = Palette::named(id);
        PaletteBox box(p);
        box.addRow(new QLabel(QStringLiteral("Row")));
        box.resize(200, 60);
        box.show();
        const QImage image = renderOver(&box, Qt::magenta);
        const int width = int(p.borderWidth);
        for (int x = 0; x < width; ++x)
            EXPECT_TRUE(near(image.pixelColor(x, 30), p.line.resolved())) << x;
        EXPECT_TRUE(near(image.pixelColor(width + 1, 30), p.sidebar.resolved()));
        EXPECT_TRUE(near(image.pixelColor(199 - width - 1, 30), p.sidebar.resolved()));
        EXPECT_TRUE(near(image.pixelColor(0, 0), Qt::magenta)) << "rounded corner";
    }
}

TEST_F(SharedStylesTest, TheRootsPaletteReachesEveryToggleTintAndText)
{
    QWidget root;
    auto *layout = new QVBoxLayout(&root);
    auto *inner = new QWidget(&root);
    layout->addWidget(inner);
    auto *toggle = new InkToggle(QStringLiteral("Keep running"), inner);
    auto *ownFamily = new QLabel(QStringLiteral("Mono"), inner);
    QFont mono;
    mono.setFamily(QStringLiteral("DejaVu Sans Mono"));
    ownFamily->setFont(mono);

    View::palette(&root, Palette::named(PaletteID::petalo));
    EXPECT_EQ(toggle->switchButton()->drawingPalette().id, PaletteID::petalo);
    EXPECT_EQ(toggle->label()->font().family(), QStringLiteral("Comfortaa"));
    EXPECT_EQ(ownFamily->font().family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(toggle->palette().color(QPalette::Highlight), QColor::fromRgb(0xC2185B));

    ApplicationAppearance::instance()->setForced(ApplicationAppearance::Forced::dark);
    EXPECT_EQ(toggle->palette().color(QPalette::Highlight), QColor::fromRgb(0xFF6FA8));
    ApplicationAppearance::instance()->setForced(ApplicationAppearance::Forced::light);

    View::palette(&root, Palette::named(PaletteID::brick));
    EXPECT_EQ(toggle->switchButton()->drawingPalette().id, PaletteID::brick);
    EXPECT_EQ(toggle->label()->font().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(toggle->palette().color(QPalette::Highlight), QColor::fromRgb(0x0055BF));

    // Outside any root the switch draws in the default palette.
    InkToggle loose(QStringLiteral("Loose"));
    EXPECT_EQ(loose.switchButton()->drawingPalette().id, PaletteID::calamaio);
}

TEST_F(SharedStylesTest, AppIconIsTheShippedArtworkElseTheWindowIcon)
{
    const QIcon icon = AppIconArtwork::image();
    ASSERT_FALSE(icon.isNull());
    const QImage artwork = icon.pixmap(QSize(128, 128)).toImage();
    EXPECT_EQ(artwork.size(), QSize(128, 128));
    EXPECT_EQ(artwork.pixelColor(0, 0).alpha(), 0) << "transparent outside the rounded tile";
    EXPECT_EQ(artwork.pixelColor(20, 64).alpha(), 255);
    EXPECT_EQ(AppIconArtwork::image().cacheKey(), icon.cacheKey()) << "made once";

    QPixmap windowIcon(16, 16);
    windowIcon.fill(Qt::green);
    QGuiApplication::setWindowIcon(QIcon(windowIcon));
    const QIcon fallback = AppIconArtwork::make(QStringLiteral(":/NoSuchIcon.svg"));
    EXPECT_EQ(fallback.pixmap(QSize(16, 16)).toImage().pixelColor(8, 8), QColor(Qt::green));
}

} // namespace
