#include "UI/AppIconArtwork.h"
#include "UI/ApplicationAppearance.h"
#include "UI/Contrast.h"
#include "UI/InkSwitch.h"
#include "UI/InkToggle.h"
#include "UI/PaletteBox.h"
#include "UI/SystemSymbol.h"
#include "UI/Typography.h"
#include "UI/View.h"

#include "WidgetPixels.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A decorative tile as the settings headers show them: a symbol on a small rounded square.
class TileSwatch final : public QWidget
{
public:
    TileSwatch(const Palette::Tile &tile, qreal radius, const QString &symbol, QWidget *parent)
        : QWidget(parent)
        , m_tile(tile)
        , m_radius(radius)
        , m_symbol(symbol)
    {
        setFixedSize(22, 22);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_tile.fill.resolved());
        painter.drawRoundedRect(rect(), m_radius, m_radius);
        painter.drawPixmap(QRect(5, 5, 12, 12),
                           SystemSymbol::pixmap(m_symbol, QSize(12, 12), m_tile.symbol.resolved()));
    }

private:
    Palette::Tile m_tile;
    qreal m_radius;
    QString m_symbol;
};

class Swatch final : public QWidget
{
public:
    Swatch(const Color &color, QWidget *parent)
        : QWidget(parent)
        , m_color(color)
    {
        setFixedSize(28, 18);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), m_color.resolved());
    }

private:
    Color m_color;
};

struct Shot
{
    PaletteID id;
    AppearanceName look;
};

std::string shotName(const ::testing::TestParamInfo<Shot> &info)
{
    return PaletteIDs::rawValue(info.param.id).toStdString()
        + (info.param.look == AppearanceName::dark ? "_dark" : "_light");
}

QLabel *styled(const QString &text, TextStyle style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(Typography::sized(style));
    return label;
}

class StyleGallery : public ::testing::TestWithParam<Shot>
{
protected:
    void SetUp() override
    {
        Typography::installApplicationFont();
        ApplicationAppearance::instance()->setForced(GetParam().look == AppearanceName::dark
                                                         ? ApplicationAppearance::Forced::dark
                                                         : ApplicationAppearance::Forced::light);
    }
};

TEST_P(StyleGallery, RendersTheSharedStylesInThePalettesColours)
{
    const Palette p = Palette::named(GetParam().id);
    const bool dark = GetParam().look == AppearanceName::dark;

    QWidget root;
    root.setAutoFillBackground(true);
    QPalette background = root.palette();
    background.setColor(QPalette::Window, p.window.resolved());
    root.setPalette(background);
    View::palette(&root, p);
    // The window's own texts are drawn in the look's standard text colour.
    auto *page = new QVBoxLayout(&root);
    page->setContentsMargins(24, 20, 24, 20);
    page->setSpacing(12);

    auto *heading = new QHBoxLayout;
    auto *icon = new QLabel(&root);
    icon->setPixmap(AppIconArtwork::image().pixmap(QSize(56, 56)));
    heading->addWidget(icon);
    auto *title = styled(PaletteIDs::rawValue(p.id) + (dark ? QStringLiteral(" · dark")
                                                            : QStringLiteral(" · light")),
                         TextStyle::largeTitle, &root);
    if (p.headingColor) {
        QPalette headingPalette = title->palette();
        headingPalette.setColor(QPalette::WindowText, p.headingColor->resolved());
        title->setPalette(headingPalette);
    }
    heading->addWidget(title);
    heading->addStretch();
    page->addLayout(heading);

    auto *swatches = new QHBoxLayout;
    swatches->setSpacing(4);
    for (const Color &color : {p.ink, p.onInk, p.window, p.sidebar, p.field, p.line, p.muted,
                               p.ok, p.warn})
        swatches->addWidget(new Swatch(color, &root));
    swatches->addStretch();
    page->addLayout(swatches);

    auto *boxes = new QHBoxLayout;
    boxes->setSpacing(16);
    auto *single = new PaletteBox(p, &root);
    auto *singleToggle = new InkToggle(QStringLiteral("Expand immediately"));
    single->addRow(singleToggle);
    auto *triple = new PaletteBox(p, &root);
    auto *onToggle = new InkToggle(QStringLiteral("Play a sound — звук"));
    onToggle->setChecked(true);
    triple->addRow(onToggle);
    triple->addRow(new InkToggle(QStringLiteral("Undo with ⌫ Backspace")));
    triple->addRow(styled(QStringLiteral("Search  ⌃⌥⇧⌘ Space  ⇥ ↵ ⎋ ↑ ↓ ← →"),
                          TextStyle::callout, triple));
    auto *boxColumn = new QVBoxLayout;
    boxColumn->addWidget(single);
    boxColumn->addStretch();
    boxes->addLayout(boxColumn, 1);
    boxes->addWidget(triple, 1);
    page->addLayout(boxes);

    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(6);
    const QStringList tileSymbols = {"gearshape", "paintpalette", "menubar.rectangle",
                                     "character.cursor.ibeam", "plus.rectangle.on.rectangle",
                                     "magnifyingglass", "nosign", "icloud", "lock.shield",
                                     "info.circle"};
    for (int i = 0; i < p.tiles.size(); ++i)
        tiles->addWidget(new TileSwatch(p.tiles[i], p.smallRadius, tileSymbols[i], &root));
    if (p.tiles.isEmpty())
        tiles->addWidget(styled(QStringLiteral("(no tiles)"), TextStyle::footnote, &root));
    tiles->addStretch();
    page->addLayout(tiles);

    auto *symbols = new QGridLayout;
    symbols->setSpacing(6);
    const QStringList names = SystemSymbol::names();
    QList<QLabel *> symbolLabels;
    for (int i = 0; i < names.size(); ++i) {
        auto *symbol = new QLabel(&root);
        // At the icons' own 24-unit grid their strokes fall on whole pixels.
        symbol->setFixedSize(24, 24);
        symbol->setPixmap(SystemSymbol::icon(names[i], p.ink).pixmap(QSize(24, 24)));
        symbol->setToolTip(names[i]);
        symbols->addWidget(symbol, i / 15, i % 15);
        symbolLabels << symbol;
    }
    symbols->setColumnStretch(15, 1);
    page->addLayout(symbols);

    const std::pair<TextStyle, const char *> styles[] = {
        {TextStyle::largeTitle, "largeTitle"}, {TextStyle::title, "title"},
        {TextStyle::title2, "title2"},         {TextStyle::title3, "title3"},
        {TextStyle::headline, "headline"},     {TextStyle::body, "body"},
        {TextStyle::callout, "callout"},       {TextStyle::subheadline, "subheadline"},
        {TextStyle::footnote, "footnote"},     {TextStyle::caption, "caption"},
        {TextStyle::caption2, "caption2"},
    };
    for (const auto &[style, name] : styles)
        page->addWidget(styled(QString::fromLatin1(name) + QStringLiteral(" — Snippets, Сниппеты"),
                               style, &root));
    page->addStretch();

    root.resize(680, 820);
    root.show();
    const QImage image = renderOver(&root, Qt::magenta);

    const QString folder = QStringLiteral(ORTIX_GALLERY_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QLatin1Char('/') + PaletteIDs::rawValue(p.id)
                       + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"));
    ASSERT_TRUE(image.save(file)) << file.toStdString();

    const auto at = [&root, &image](QWidget *widget, QPoint point) {
        return image.pixelColor(widget->mapTo(&root, point));
    };
    const auto expectNear = [](const QColor &actual, const QColor &expected, const char *what) {
        EXPECT_TRUE(near(actual, expected))
            << what << ": " << describe(actual) << " instead of " << describe(expected);
    };

    expectNear(image.pixelColor(3, 3), p.window.resolved(), "window background");
    expectNear(at(triple, QPoint(triple->width() / 2, 2 + int(p.borderWidth))),
               p.sidebar.resolved(), "box fill");
    expectNear(at(triple, QPoint(0, triple->height() / 2)), p.line.resolved(), "box border");
    ASSERT_EQ(triple->dividers().size(), 2);
    EXPECT_TRUE(single->dividers().isEmpty());
    expectNear(at(triple->dividers()[0], QPoint(5, 0)), p.line.resolved(), "divider");

    InkSwitch *on = onToggle->switchButton();
    expectNear(at(on, QPoint(4, 8)), (p.switchColor ? *p.switchColor : p.ink).resolved(),
               "switched-on track");
    expectNear(at(on, QPoint(23, 8)), (p.switchKnobColor ? *p.switchKnobColor : p.onInk).resolved(),
               "switched-on knob");
    InkSwitch *off = singleToggle->switchButton();
    // Subdued, yet a control that can be seen on the box.
    const QColor offTrack = at(off, QPoint(30, 8));
    EXPECT_GE(Contrast::ratio(offTrack, p.sidebar.resolved()), Contrast::controlMinimum)
        << "switched-off track over the box: " << describe(offTrack);
    EXPECT_LE(Contrast::ratio(offTrack, p.sidebar.resolved()), Contrast::ratio(p.muted.resolved(), p.sidebar.resolved()))
        << "switched-off track over the box: " << describe(offTrack) << " is stronger than the subdued text";
    expectNear(at(off, QPoint(13, 8)), Qt::white, "switched-off knob");

    for (int i = 0; i < p.tiles.size(); ++i) {
        auto *tile = static_cast<QWidget *>(tiles->itemAt(i)->widget());
        expectNear(at(tile, QPoint(2, 11)), p.tiles[i].fill.resolved(), "tile fill");
    }

    // Every symbol draws, and only in the ink (edges blend into the window colour).
    for (QLabel *symbol : std::as_const(symbolLabels)) {
        int inked = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                inked += near(at(symbol, QPoint(x, y)), p.ink.resolved(), 4) ? 1 : 0;
        EXPECT_GT(inked, 8) << symbol->toolTip().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryPaletteLightAndDark, StyleGallery,
    ::testing::Values(Shot{PaletteID::calamaio, AppearanceName::light},
                      Shot{PaletteID::calamaio, AppearanceName::dark},
                      Shot{PaletteID::blackAndWhite, AppearanceName::light},
                      Shot{PaletteID::blackAndWhite, AppearanceName::dark},
                      Shot{PaletteID::watercolour, AppearanceName::light},
                      Shot{PaletteID::watercolour, AppearanceName::dark},
                      Shot{PaletteID::petalo, AppearanceName::light},
                      Shot{PaletteID::petalo, AppearanceName::dark},
                      Shot{PaletteID::brick, AppearanceName::light},
                      Shot{PaletteID::brick, AppearanceName::dark}),
    shotName);

} // namespace
