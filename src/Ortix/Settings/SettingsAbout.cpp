#include "Settings/SettingsView.h"

#include "Desktop/AppUpdater.h"
#include "Logging/Log.h"
#include "Localization/InterfaceLocale.h"
#include "Localization/LocalizationManager.h"
#include "Settings/SettingsFrame.h"
#include "Store/Store.h"
#include "UI/AppIconArtwork.h"
#include "UI/PaletteBox.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

// The About tab: who the program is, its version from the build, the licence, the update controls
// when an updater stands behind them, the library's numbers and the log.

namespace {

const QString website = QStringLiteral("https://ortix.org");
const QString websiteTitle = QStringLiteral("ortix.org");
const QString copyright = QStringLiteral("© 2026 The Ortix authors");

} // namespace

QWidget *SettingsView::about()
{
    LocalizationManager &loc = m_services.loc;
    Store &store = m_services.store;
    const Palette p = palette();
    const QColor muted = p.muted.resolved();
    AppUpdater &updater = AppUpdater::shared();

    auto *identity = new QWidget;
    auto *identityRow = new QHBoxLayout(identity);
    identityRow->setContentsMargins(0, 10, 0, 10);
    identityRow->setSpacing(14);
    auto *icon = new QLabel(identity);
    icon->setPixmap(AppIconArtwork::image().pixmap(QSize(56, 56)));
    identityRow->addWidget(icon);
    auto *names = new QVBoxLayout;
    names->setSpacing(3);
    QLabel *product = SettingsFrame::text(QStringLiteral("Ortix Duvorera"), TextStyle::title3, identity);
    QFont bold = product->font();
    bold.setWeight(QFont::Bold);
    product->setFont(bold);
    names->addWidget(product);
    QLabel *version = SettingsFrame::text(loc.localized(QStringLiteral("settings.about.version"), {appVersion(), appBuild()}),
                                          TextStyle::callout, identity);
    version->setObjectName(QStringLiteral("settings.about.version"));
    SettingsFrame::tint(version, muted);
    names->addWidget(version);
    names->addWidget(SettingsFrame::text(loc.localized(QStringLiteral("settings.about.tagline")), TextStyle::callout,
                                         identity, true));
    identityRow->addLayout(names, 1);

    auto *link = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(website, websiteTitle));
    link->setTextFormat(Qt::RichText);
    link->setOpenExternalLinks(true);
    QLabel *licence = SettingsFrame::text(loc.localized(QStringLiteral("settings.about.licenseValue")), TextStyle::body, nullptr);
    SettingsFrame::tint(licence, muted);
    QLabel *notice = SettingsFrame::text(copyright, TextStyle::body, nullptr);
    SettingsFrame::tint(notice, muted);

    // Without an updater (the system's packages update the program here) the update controls
    // could do nothing, so the page leaves them out, as the menus leave out their update item.
    const QLocale locale = InterfaceLocale::of(loc);
    QWidget *updates = nullptr;
    if (updater.canCheck()) {
        QWidget *automatic = toggleRow(QStringLiteral("settings.updates.automatic"),
                                       loc.localized(QStringLiteral("settings.updates.automatic.help")),
                                       [&updater] { return updater.automatic(); },
                                       [&updater](bool on) { updater.setAutomatic(on); });
        QString lastCheck = loc.localized(QStringLiteral("settings.updates.never"));
        if (updater.lastCheck()) {
            lastCheck = loc.localized(QStringLiteral("settings.updates.lastCheckValue"),
                                      {locale.toString(*updater.lastCheck(), QLocale::ShortFormat)});
        }
        QPushButton *checkNow = SettingsFrame::button(QStringLiteral("settings.updates.checkNow"),
                                                      loc.localized(QStringLiteral("settings.updates.checkNow")), nullptr);
        connect(checkNow, &QPushButton::clicked, &updater, &AppUpdater::checkNow);
        updates = box({automatic, row(QStringLiteral("settings.updates.lastCheck"), lastCheck, checkNow)});
    }

    QLabel *snippets = SettingsFrame::text(locale.toString(store.snippetCount()), TextStyle::body, nullptr);
    snippets->setObjectName(QStringLiteral("settings.stats.snippets"));
    SettingsFrame::tint(snippets, muted);
    QLabel *expansions = SettingsFrame::text(locale.toString(store.expansionCount()), TextStyle::body, nullptr);
    expansions->setObjectName(QStringLiteral("settings.stats.expansions"));
    SettingsFrame::tint(expansions, muted);
    auto *logRow = new QWidget;
    auto *logButtons = new QHBoxLayout(logRow);
    logButtons->setContentsMargins(0, 9, 0, 9);
    logButtons->addStretch(1);
    QPushButton *clearLog = SettingsFrame::button(QStringLiteral("settings.data.clearLog"),
                                                  loc.localized(QStringLiteral("settings.data.clearLog")), logRow);
    clearLog->setToolTip(loc.localized(QStringLiteral("settings.data.clearLog.help")));
    connect(clearLog, &QPushButton::clicked, this, [] { Log::clear(); });
    logButtons->addWidget(clearLog);
    QPushButton *openLog = SettingsFrame::button(QStringLiteral("settings.data.openLog"),
                                                 loc.localized(QStringLiteral("settings.data.openLog")), logRow);
    connect(openLog, &QPushButton::clicked, this, [this] {
        // The log writes its lines in batches: the last second's go in before the file is shown.
        Log::waitUntilWritten();
        m_prompts.open(Log::fileURL());
    });
    logButtons->addWidget(openLog);

    QList<QWidget *> boxes{box({identity, row(QStringLiteral("settings.about.website"), std::nullopt, link),
                                row(QStringLiteral("settings.about.license"),
                                    loc.localized(QStringLiteral("settings.about.licenseHint")), licence),
                                row(QStringLiteral("settings.about.copyright"), std::nullopt, notice)})};
    if (updates)
        boxes.append(updates);
    boxes.append(box({row(QStringLiteral("settings.stats.snippets"), std::nullopt, snippets),
                      row(QStringLiteral("settings.stats.expansions"), std::nullopt, expansions), logRow}));
    return section(header(QStringLiteral("info.circle"), QStringLiteral("settings.about.header")), boxes);
}
