#include "LibraryPageFixture.h"
#include "ReadableContrast.h"
#include "SettingsFixture.h"

#include "Panels/FillInPanel.h"
#include "Library/ManagerView.h"
#include "Onboarding/OnboardingDemoView.h"
#include "Onboarding/OnboardingView.h"
#include "Onboarding/OnboardingWindow.h"
#include "Panels/InlineSearchPanel.h"
#include "Panels/QuickAddPanel.h"
#include "UI/ApplicationAppearance.h"
#include "UI/PaletteID.h"
#include "UI/Typography.h"
#include "FloatingPanels.h"
#include "WidgetPixels.h"

#include <QDir>
#include <QHash>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

// Every window switched light -> dark -> light -> dark while it is open, in each palette: after
// each switch every text and symbol reads at least as well as in the same window opened in that
// look, so nothing is left drawn in the colours of the look before, and every text reaches 4.5:1
// (large text 3:1) and every symbol, switch track and selection 3:1 on what it is drawn on.
// Contrast is measured in the rendered pixels; the renders go to the gallery.

namespace {

using Forced = ApplicationAppearance::Forced;

const Forced switches[] = {Forced::light, Forced::dark, Forced::light, Forced::dark};

const QList<PaletteID> allPalettes = PaletteIDs::allCases();

std::string paletteName(const ::testing::TestParamInfo<PaletteID> &info)
{
    return PaletteIDs::rawValue(info.param).toStdString();
}

// The areas by what they show; a text shown twice is matched in the order of its widgets.
QHash<QString, QList<qreal>> byWhat(const std::vector<ReadArea> &areas)
{
    QHash<QString, QList<qreal>> found;
    for (const ReadArea &area : areas)
        found[QString::fromStdString(area.what)].append(area.ratio);
    return found;
}

// `open` makes the window (shown) in the look of the moment; the window it made last stays open
// until it is called again.
void expectReadableThroughSwitches(const std::function<QWidget *()> &open, const QString &name, PaletteID palette)
{
    const QString folder = QStringLiteral(ORTIX_GALLERY_DIR "/look-switch");
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto render = [](QWidget *window) {
        QCoreApplication::processEvents();
        return renderOver(window, Qt::magenta);
    };
    QHash<int, QHash<QString, QList<qreal>>> fresh;
    QWidget *window = nullptr;
    for (Forced look : {Forced::dark, Forced::light}) {
        ApplicationAppearance::instance()->setForced(look);
        window = open();
        ASSERT_NE(window, nullptr);
        fresh[int(look)] = byWhat(readAreas(window, render(window)));
    }
    int step = 0;
    for (Forced look : switches) {
        ApplicationAppearance::instance()->setForced(look);
        const QImage image = render(window);
        const QString lookName = look == Forced::dark ? QStringLiteral("dark") : QStringLiteral("light");
        image.save(QStringLiteral("%1/%2-%3-%4-%5.png")
                       .arg(folder, name, PaletteIDs::rawValue(palette))
                       .arg(++step)
                       .arg(lookName));
        QHash<QString, int> seen;
        for (const ReadArea &area : readAreas(window, image)) {
            const QString what = QString::fromStdString(area.what);
            const QList<qreal> freshRatios = fresh[int(look)].value(what);
            const int occurrence = seen[what]++;
            if (occurrence < freshRatios.size()) {
                const qreal expected = qMin(freshRatios.at(occurrence), area.minimum);
                EXPECT_GE(area.ratio + 0.1, expected)
                    << name.toStdString() << ", switch " << step << " to " << lookName.toStdString() << ": "
                    << describe(area) << ", opened in this look " << freshRatios.at(occurrence) << ":1";
            }
            EXPECT_FALSE(area.faint()) << name.toStdString() << ", switch " << step << " to "
                                       << lookName.toStdString() << ": " << describe(area) << ", needs "
                                       << area.minimum << ":1";
        }
    }
}

class LibraryPageLookSwitch : public LibraryPageFixture, public ::testing::WithParamInterface<PaletteID>
{
protected:
    void SetUp() override
    {
        Typography::installApplicationFont();
        ApplicationAppearance::instance()->setForced(Forced::light);
        appearance.setPalette(GetParam());
    }
    void TearDown() override { ApplicationAppearance::instance()->setForced(Forced::none); }
};

TEST_P(LibraryPageLookSwitch, EveryTextStaysReadable)
{
    Snippet sig = modified(QStringLiteral("sig"), 1, {}, QStringLiteral("Signature"));
    sig.content = QStringLiteral("Kind regards,\nAda");
    Snippet addr = modified(QStringLiteral("addr"), 2, {Fixtures::Disabled});
    addr.content = QStringLiteral("1 Main Street");
    Snippet bare = modified(QString(), 3);
    store.setGroups({named(QStringLiteral("Work"), {sig, addr, bare}), named(QStringLiteral("Personal"), {}),
                     named(QStringLiteral("Archive"), {}, false)});
    std::unique_ptr<ManagerView> view;
    const auto open = [&]() -> QWidget * {
        view = std::make_unique<ManagerView>(store, loc, appearance, windowState, monitor);
        view->resize(1100, 700);
        view->show();
        if (auto *tab = qobject_cast<SnippetsTab *>(view->page()))
            tab->selectSnippet(sig.id);
        return view.get();
    };
    expectReadableThroughSwitches(open, QStringLiteral("library"), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Palettes, LibraryPageLookSwitch, ::testing::ValuesIn(allPalettes), paletteName);

class SettingsLookSwitch : public SettingsFixture, public ::testing::WithParamInterface<PaletteID>
{
};

TEST_P(SettingsLookSwitch, EveryTabStaysReadable)
{
    Typography::installApplicationFont();
    appearance.setPalette(GetParam());
    for (SettingsTab tab : {SettingsTab::general, SettingsTab::shortcuts, SettingsTab::sync, SettingsTab::appearance,
                            SettingsTab::about}) {
        expectReadableThroughSwitches([&] { return &open(tab); }, QStringLiteral("settings-") + SettingsTabs::rawValue(tab),
                                      GetParam());
    }
}

INSTANTIATE_TEST_SUITE_P(Palettes, SettingsLookSwitch, ::testing::ValuesIn(allPalettes), paletteName);

class OnboardingLookSwitch : public LibraryFixture, public ::testing::WithParamInterface<PaletteID>
{
protected:
    OnboardingLookSwitch()
        : appearance(defaults())
    {
    }
    void TearDown() override { ApplicationAppearance::instance()->setForced(Forced::none); }

    AppearanceSettings appearance;
};

TEST_P(OnboardingLookSwitch, EveryStepStaysReadableAndTheDemonstrationPlaysOn)
{
    Typography::installApplicationFont();
    appearance.setPalette(GetParam());
    std::unique_ptr<QWidget> window;
    QPointer<OnboardingDemoView> demo;
    for (int step = 0; step < OnboardingView::totalSteps; ++step) {
        const auto open = [&]() -> QWidget * {
            OnboardingView::Services services;
            services.isAccessGranted = [] { return false; };
            // Frozen on a moment with the demonstration's texts on show.
            window = OnboardingWindow::make(store, loc, appearance, step, 4.0, [] {}, services);
            window->show();
            demo = OnboardingWindow::view(window.get())->demo();
            return window.get();
        };
        expectReadableThroughSwitches(open, QStringLiteral("onboarding-%1").arg(step), GetParam());
    }
    ASSERT_FALSE(demo.isNull()) << "a change of look started the demonstration again";
    EXPECT_EQ(OnboardingWindow::view(window.get())->demo(), demo.data());
}

INSTANTIATE_TEST_SUITE_P(Palettes, OnboardingLookSwitch, ::testing::ValuesIn(allPalettes), paletteName);

class PanelLookSwitch : public LibraryFixture, public ::testing::WithParamInterface<PaletteID>
{
protected:
    PanelLookSwitch()
        : appearance(defaults())
    {
    }

    void SetUp() override
    {
        Typography::installApplicationFont();
        ApplicationAppearance::instance()->setForced(Forced::light);
        appearance.setPalette(GetParam());
        Snippet sig = Fixtures::snippet(QStringLiteral("sig"), {}, QStringLiteral("Signature"));
        sig.content = QStringLiteral("Kind regards,\nAda Lovelace");
        Snippet thanks = Fixtures::snippet(QStringLiteral("thx"), {}, QStringLiteral("Thanks"));
        thanks.content = QStringLiteral("Thanks for your message!");
        store.setGroups({Fixtures::group({sig, thanks}, std::nullopt, true, QStringLiteral("Personal"))});
    }

    void TearDown() override
    {
        closeFloatingPanels(m_fillIn);
        ApplicationAppearance::instance()->setForced(Forced::none);
    }

    void showAndCheck(const std::function<QWidget *()> &present, const QString &name)
    {
        expectReadableThroughSwitches(
            [&] {
                QWidget *window = present();
                window->show();
                return window;
            },
            name, GetParam());
    }

    AppearanceSettings appearance;
    QPointer<QWidget> m_fillIn;
};

TEST_P(PanelLookSwitch, QuickAddStaysReadable)
{
    showAndCheck(
        [&] {
            QWidget *window = QuickAddPanel::present(QStringLiteral("Thanks for your message!"), store, loc, appearance,
                                                     [](const Snippet &) {});
            window->findChild<QLineEdit *>(QStringLiteral("abbreviation"))->setText(QStringLiteral("thx"));
            return window;
        },
        QStringLiteral("quick-add"));
}

TEST_P(PanelLookSwitch, SearchPaletteStaysReadable)
{
    showAndCheck(
        [&]() -> QWidget * {
            if (InlineSearchPanel *open = InlineSearchPanel::panel())
                open->close();
            return InlineSearchPanel::open(store, loc, appearance, PanelActivation{}, [](const Snippet &, const auto &) {});
        },
        QStringLiteral("search-palette"));
}

TEST_P(PanelLookSwitch, FillInStaysReadable)
{
    const QList<FillField> fields = {
        FillField{1, QStringLiteral("Name"), FillField::Kind::Text{}, QStringLiteral("Ada")},
        FillField{2, QStringLiteral("Tone"), FillField::Kind::Popup{{QStringLiteral("warm"), QStringLiteral("formal")}},
                  QStringLiteral("warm")},
        FillField{3, QStringLiteral("P.S."), FillField::Kind::Part{}, QStringLiteral("yes")},
    };
    showAndCheck(
        [&]() -> QWidget * {
            if (m_fillIn)
                m_fillIn->close();
            m_fillIn = FillInPanel::present(QString(), fields, loc, [](const auto &) {});
            return m_fillIn;
        },
        QStringLiteral("fill-in"));
}

INSTANTIATE_TEST_SUITE_P(Palettes, PanelLookSwitch, ::testing::ValuesIn(allPalettes), paletteName);

} // namespace
