#include "Panels/FillInPanel.h"
#include "Localization/LocalizationManager.h"
#include "Panels/InlineSearchPanel.h"
#include "Panels/InlineSearchRow.h"
#include "Panels/QuickAddPanel.h"
#include "SnippetFixtures.h"
#include "Store/Store.h"
#include "UI/Appearance.h"
#include "UI/AppearanceSettings.h"
#include "UI/ApplicationAppearance.h"
#include "UI/Contrast.h"
#include "UI/Palette.h"
#include "UI/PaletteID.h"
#include "UI/ControlStyle.h"
#include "UI/Typography.h"

#include "FloatingPanels.h"
#include "WidgetPixels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The three floating panels as the user meets them, in both looks and in a long language and a
// Cyrillic one, drawn into the gallery to be looked at. Each picture also has its controls
// measured: an outline that does not stand out from the window by 3:1 fails.
struct Shot
{
    AppearanceName look;
    const char *language;
};

std::string shotName(const ::testing::TestParamInfo<Shot> &info)
{
    return std::string(info.param.language == std::string("pt-BR") ? "ptBR" : info.param.language)
        + (info.param.look == AppearanceName::dark ? "_dark" : "_light");
}

class PanelGallery : public ::testing::TestWithParam<Shot>
{
protected:
    PanelGallery()
        : defaults(QStringLiteral("ortix.gallery"), folder.path())
        , store(folder.filePath(QStringLiteral("store.json")), defaults)
        , loc(defaults, LocalizationManager::resourceBundle(),
              [language = QString::fromLatin1(GetParam().language)] { return QStringList{language}; })
        , appearance(defaults)
    {
    }

    void SetUp() override
    {
        Typography::installApplicationFont();
        ApplicationAppearance::instance()->setForced(dark() ? ApplicationAppearance::Forced::dark
                                                            : ApplicationAppearance::Forced::light);
        Snippet signature = Fixtures::snippet(QStringLiteral("sig"), {}, QStringLiteral("Signature"));
        signature.content = QStringLiteral("Kind regards,\nAda Lovelace");
        Snippet address = Fixtures::snippet(QStringLiteral("addr"), {}, QStringLiteral("Home address"));
        address.content = QStringLiteral("12 Analytical Lane, London");
        Snippet date = Fixtures::snippet(QStringLiteral("today"));
        date.content = QStringLiteral("{{date:short}}");
        Snippet reply = Fixtures::snippet(QStringLiteral("thx"), {}, QStringLiteral("Thanks for your message"));
        reply.content = QStringLiteral("Thanks for your message! I will get back to you by tomorrow.");
        store.setGroups({Fixtures::group({signature, address}, std::nullopt, true, QStringLiteral("Personal")),
                         Fixtures::group({date, reply}, std::nullopt, true,
                                         QStringLiteral("Customer correspondence and replies"))});
    }

    void TearDown() override
    {
        closeFloatingPanels(m_fillIn);
    }

    bool dark() const { return GetParam().look == AppearanceName::dark; }

    // Writes the picture to the gallery as <panel>-<language>-<look>.png.
    QImage shoot(QWidget *window, const QString &panel)
    {
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        QTest::qWait(150);
        const QImage image = renderOver(window, Qt::magenta);
        const QString folderPath = QStringLiteral(ORTIX_GALLERY_DIR);
        EXPECT_TRUE(QDir().mkpath(folderPath));
        const QString file = folderPath + QLatin1Char('/') + panel + QLatin1Char('-')
                           + QString::fromLatin1(GetParam().language) + (dark() ? QStringLiteral("-dark.png")
                                                                                 : QStringLiteral("-light.png"));
        EXPECT_TRUE(image.save(file)) << file.toStdString();
        return image;
    }

    // The contrast of the pixel at `point` of `widget` (on its edge) with the background drawn
    // `outward` from it.
    static qreal outlineContrast(const QImage &image, QWidget *window, QWidget *widget, QPoint point, QPoint outward)
    {
        const QPoint at = widget->mapTo(window, point);
        return Contrast::ratio(image.pixelColor(at), image.pixelColor(at + outward));
    }

    static void expectWithin(QWidget *window, QWidget *widget, const char *what)
    {
        const QRect inWindow(widget->mapTo(window, QPoint(0, 0)), widget->size());
        EXPECT_TRUE(window->rect().contains(inWindow)) << what << " reaches outside its window";
    }

    QTemporaryDir folder;
    UserDefaults defaults;
    Store store;
    LocalizationManager loc;
    AppearanceSettings appearance;
    QPointer<QWidget> m_fillIn;
};

TEST_P(PanelGallery, SearchPalette)
{
    InlineSearchPanel *panel = InlineSearchPanel::open(store, loc, appearance, PanelActivation{}, [](const Snippet &, const auto &) {});
    shoot(panel, QStringLiteral("search-palette"));
    auto *count = panel->findChild<QLabel *>(QStringLiteral("count"));
    expectWithin(panel, count, "the count");

    // The selected row is in the palette's accent, the one colour of the other windows' buttons
    // and lists, and takes another palette's accent at once; its trigger reads on it.
    for (PaletteID id : {PaletteID::calamaio, PaletteID::brick}) {
        appearance.setPalette(id);
        const Palette palette = Palette::named(id);
        InlineSearchRow *selected = nullptr;
        for (InlineSearchRow *row : panel->findChildren<InlineSearchRow *>()) {
            if (row->isSelected())
                selected = row;
        }
        ASSERT_NE(selected, nullptr);
        const QImage image = renderOver(panel, Qt::magenta);
        const QColor fill = image.pixelColor(selected->mapTo(panel, QPoint(3, 3)));
        EXPECT_TRUE(near(fill, palette.ink.resolved(), 3))
            << PaletteIDs::rawValue(id).toStdString() << ": " << describe(fill) << " for "
            << describe(palette.ink.resolved());
        auto *chip = selected->findChild<QLabel *>(QStringLiteral("chip"));
        EXPECT_GE(Contrast::ratio(chip->palette().color(QPalette::WindowText), fill), Contrast::textMinimum)
            << PaletteIDs::rawValue(id).toStdString();
    }
}

TEST_P(PanelGallery, QuickAdd)
{
    QWidget *window = QuickAddPanel::present(QStringLiteral("Thanks for your message! I will get back to you by tomorrow."),
                                             store, loc, appearance, [](const Snippet &) {});
    window->findChild<QLineEdit *>(QStringLiteral("abbreviation"))->setText(QStringLiteral("sig"));
    const QImage image = shoot(window, QStringLiteral("quick-add"));

    auto *keys = window->findChild<QLabel *>(QStringLiteral("keys"));
    expectWithin(window, keys, "the key hint");
    EXPECT_LE(keys->heightForWidth(keys->width()), keys->height()) << "the key hint is cut off";
    EXPECT_EQ(keys->text(), loc.localized(QStringLiteral("quickAdd.keys")));
    for (const char *name : {"add", "cancel"})
        expectWithin(window, window->findChild<QPushButton *>(QString::fromLatin1(name)), name);

    auto *label = window->findChild<QLineEdit *>(QStringLiteral("label"));
    auto *group = window->findChild<QComboBox *>(QStringLiteral("group"));
    auto *cancel = window->findChild<QPushButton *>(QStringLiteral("cancel"));
    EXPECT_GE(outlineContrast(image, window, label, QPoint(0, label->height() / 2), QPoint(-3, 0)), Contrast::controlMinimum)
        << "the label field's edge";
    EXPECT_GE(outlineContrast(image, window, group, QPoint(0, group->height() / 2), QPoint(-3, 0)), Contrast::controlMinimum)
        << "the group pop-up's edge";
    EXPECT_GE(outlineContrast(image, window, cancel, QPoint(0, cancel->height() / 2), QPoint(-3, 0)), Contrast::controlMinimum)
        << "the cancel button's edge";
}

// A group name too long for the pop-up button: it ends in an ellipsis inside the button.
TEST_P(PanelGallery, QuickAddIntoAGroupWithALongName)
{
    store.setGroups({Fixtures::group({}, std::nullopt, true,
                                     QStringLiteral("Kundenkorrespondenz und Angebotsvorlagen für das Quartalsgeschäft"))});
    QWidget *window = QuickAddPanel::present(QStringLiteral("Thanks for your message!"), store, loc, appearance,
                                             [](const Snippet &) {});
    shoot(window, QStringLiteral("quick-add-long-group"));
    expectWithin(window, window->findChild<QComboBox *>(QStringLiteral("group")), "the group pop-up");
}

TEST_P(PanelGallery, QuickAddWithNothingCopied)
{
    QWidget *window = QuickAddPanel::present(QString(), store, loc, appearance, [](const Snippet &) {});
    QuickAddPanel::setNotice(loc.localized(QStringLiteral("quickAdd.modifiersHeld")));
    shoot(window, QStringLiteral("quick-add-nothing-copied"));
    auto *notice = window->findChild<QLabel *>(QStringLiteral("notice"));
    expectWithin(window, notice, "the notice");
    EXPECT_LE(notice->heightForWidth(notice->width()), notice->height()) << "the notice is cut off";
    expectWithin(window, window->findChild<QPushButton *>(QStringLiteral("add")), "add");
}

TEST_P(PanelGallery, SearchPaletteOfAnEmptyLibrary)
{
    store.setGroups({});
    InlineSearchPanel *panel = InlineSearchPanel::open(store, loc, appearance, PanelActivation{}, [](const Snippet &, const auto &) {});
    shoot(panel, QStringLiteral("search-palette-empty"));
}

TEST_P(PanelGallery, FillIn)
{
    const QList<FillField> fields = {
        FillField{1, QStringLiteral("Name"), FillField::Kind::Text{}, QStringLiteral("Ada")},
        FillField{2, QStringLiteral("Notes"), FillField::Kind::Area{}, QString()},
        FillField{3, QStringLiteral("Tone"), FillField::Kind::Popup{{QStringLiteral("warm"), QStringLiteral("formal")}},
                  QStringLiteral("warm")},
        FillField{4, QStringLiteral("P.S."), FillField::Kind::Part{}, QStringLiteral("no")},
        FillField{5, QStringLiteral("Signature"), FillField::Kind::Part{}, QStringLiteral("yes")},
    };
    m_fillIn = FillInPanel::present(QString(), fields, loc, [](const auto &) {});
    const QImage image = shoot(m_fillIn, QStringLiteral("fill-in"));

    auto *unticked = m_fillIn->findChild<QCheckBox *>(QStringLiteral("field-4"));
    ASSERT_NE(unticked, nullptr);
    ASSERT_FALSE(unticked->isChecked());
    QStyleOptionButton option;
    option.initFrom(unticked);
    const QRect indicator = unticked->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, unticked);
    EXPECT_GE(outlineContrast(image, m_fillIn, unticked, QPoint(indicator.left(), indicator.center().y()), QPoint(-2, 0)),
              Contrast::controlMinimum)
        << "the unticked box's edge";
    auto *line = m_fillIn->findChild<QLineEdit *>(QStringLiteral("field-1"));
    EXPECT_GE(outlineContrast(image, m_fillIn, line, QPoint(line->width() / 2, 0), QPoint(0, -3)), Contrast::controlMinimum)
        << "the text field's edge";
    auto *choice = m_fillIn->findChild<QComboBox *>(QStringLiteral("field-3"));
    EXPECT_GE(outlineContrast(image, m_fillIn, choice, QPoint(choice->width() / 2, 0), QPoint(0, -3)), Contrast::controlMinimum)
        << "the pop-up's edge";
}

INSTANTIATE_TEST_SUITE_P(LightAndDarkInThreeLanguages, PanelGallery,
                         ::testing::Values(Shot{AppearanceName::light, "en"}, Shot{AppearanceName::dark, "en"},
                                           Shot{AppearanceName::light, "de"}, Shot{AppearanceName::dark, "de"},
                                           Shot{AppearanceName::light, "ru"}, Shot{AppearanceName::dark, "ru"}),
                         shotName);

} // namespace
