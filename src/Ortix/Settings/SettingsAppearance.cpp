#include "Settings/SettingsView.h"

#include "Localization/LocalizationManager.h"
#include "Settings/PaletteCard.h"
#include "Settings/SettingsFrame.h"
#include "Store/Store.h"
#include "UI/AppearanceSettings.h"
#include "UI/PaletteBox.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The Appearance tab: the theme (system, light, dark) and the five palettes as preview cards.

QWidget *SettingsView::appearanceSection()
{
    LocalizationManager &loc = m_services.loc;
    AppearanceSettings &appearance = m_services.appearance;
    const Palette p = palette();

    // The theme as a segmented control: three checkable buttons side by side, one checked.
    auto *segments = new QWidget;
    segments->setObjectName(QStringLiteral("settings.appearance.theme"));
    auto *segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    auto *group = new QButtonGroup(segments);
    for (const ThemeChoice theme : ThemeChoices::allCases()) {
        const QString key = QStringLiteral("theme.") + ThemeChoices::rawValue(theme);
        QPushButton *segment = SettingsFrame::button(key, loc.localized(key), segments);
        segment->setCheckable(true);
        group->addButton(segment);
        segmentRow->addWidget(segment);
        connect(segment, &QPushButton::clicked, this, [&appearance, theme] { appearance.setTheme(theme); });
        m_refreshers.append([segment, theme, &appearance] { segment->setChecked(appearance.theme() == theme); });
    }

    auto *paletteBlock = new QWidget;
    auto *block = new QVBoxLayout(paletteBlock);
    block->setContentsMargins(0, 10, 0, 10);
    block->setSpacing(8);
    block->addWidget(SettingsFrame::text(loc.localized(QStringLiteral("settings.appearance.palette")), TextStyle::body,
                                         paletteBlock));
    QLabel *help = SettingsFrame::text(loc.localized(QStringLiteral("settings.appearance.palette.help")),
                                       TextStyle::subheadline, paletteBlock, true);
    SettingsFrame::tint(help, p.muted.resolved());
    block->addWidget(help);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    const QList<PaletteID> palettes = PaletteIDs::allCases();
    for (int i = 0; i < palettes.size(); ++i) {
        const PaletteID id = palettes.at(i);
        auto *card = new PaletteCard(id, appearance.palette() == id, m_services.store.settings().prefix, loc,
                                     paletteBlock);
        connect(card, &PaletteCard::clicked, this, [&appearance, id] { appearance.setPalette(id); });
        grid->addWidget(card, 0, i);
        grid->setColumnStretch(i, 1);
    }
    block->addLayout(grid);

    return section(header(QStringLiteral("paintpalette"), QStringLiteral("settings.appearance.header")),
                   {box({row(QStringLiteral("settings.appearance.theme"), std::nullopt, segments), paletteBlock})});
}
