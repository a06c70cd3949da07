#include "Settings/SettingsView.h"

#include "Expansion/KeyboardAccessMonitor.h"
#include "Localization/LocalizationManager.h"
#include "Settings/DesktopEntries.h"
#include "Settings/SettingsFrame.h"
#include "Store/Store.h"
#include "UI/AppearanceSettings.h"
#include "UI/PaletteBox.h"
#include "UI/Typography.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

// The General tab: the everyday switches, the trigger prefix, whether keys can be watched, and
// the applications in which nothing expands.

QWidget *SettingsView::general()
{
    Store &store = m_services.store;
    LocalizationManager &loc = m_services.loc;
    AppearanceSettings &appearance = m_services.appearance;

    auto *languages = new QComboBox;
    languages->setObjectName(QStringLiteral("settings.language.header"));
    languages->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const AppLanguage language : AppLanguage::allCases())
        languages->addItem(loc.displayName(language), language.rawValue());
    languages->setCurrentIndex(languages->findData(loc.language().rawValue()));
    connect(languages, &QComboBox::activated, this, [this, languages](int index) {
        if (const std::optional<AppLanguage> chosen = AppLanguage::fromRawValue(languages->itemData(index).toString()))
            m_services.loc.setLanguage(*chosen);
    });

    return section(header(QStringLiteral("gearshape"), QStringLiteral("settings.general.header")),
                   {box({
                       toggleRow(QStringLiteral("settings.general.enableExpansion"), std::nullopt,
                                 [&store] { return store.settings().expansionEnabled; },
                                 [this](bool on) { writeSettings([on](AppSettings &s) { s.expansionEnabled = on; }); }),
                       toggleRow(QStringLiteral("settings.general.playSound"), std::nullopt,
                                 [&store] { return store.settings().playSoundOnExpand; },
                                 [this](bool on) { writeSettings([on](AppSettings &s) { s.playSoundOnExpand = on; }); }),
                       toggleRow(QStringLiteral("settings.general.undoWithBackspace"),
                                 loc.localized(QStringLiteral("settings.general.undoWithBackspace.help")),
                                 [&store] { return store.settings().undoWithBackspace; },
                                 [this](bool on) { writeSettings([on](AppSettings &s) { s.undoWithBackspace = on; }); }),
                       toggleRow(QStringLiteral("settings.general.launchAtLogin"), std::nullopt,
                                 [this] { return m_launchAtLogin; }, [this](bool on) { setLaunchAtLogin(on); }),
                       toggleRow(QStringLiteral("settings.general.keepRunning"),
                                 loc.localized(QStringLiteral("settings.general.keepRunning.help")),
                                 [&appearance] { return appearance.keepRunningWhenClosed(); },
                                 [&appearance](bool on) { appearance.setKeepRunningWhenClosed(on); }),
                       row(QStringLiteral("settings.language.header"), std::nullopt, languages),
                   })});
}

QWidget *SettingsView::prefix()
{
    Store &store = m_services.store;
    LocalizationManager &loc = m_services.loc;

    auto *field = new QLineEdit;
    field->setObjectName(QStringLiteral("settings.prefix.character"));
    QFont font = Typography::font(TextStyle::title3, false);
    font.setFamilies(Typography::fixedFamilies());
    font.setWeight(QFont::DemiBold);
    field->setFont(font);
    field->setAlignment(Qt::AlignCenter);
    field->setFixedWidth(56);
    field->setText(m_prefixText);
    connect(field, &QLineEdit::textChanged, this, &SettingsView::prefixEdited);
    m_prefixField = field;

    QWidget *prefixRow = row(QStringLiteral("settings.prefix.character"),
                             loc.localized(QStringLiteral("settings.prefix.character.help"), {store.settings().prefix}),
                             field);
    auto *hint = prefixRow->findChild<QLabel *>(QStringLiteral("rowHint"));
    m_refreshers.append([this, hint] {
        hint->setText(m_services.loc.localized(QStringLiteral("settings.prefix.character.help"),
                                               {m_services.store.settings().prefix}));
    });

    return section(header(QStringLiteral("character.cursor.ibeam"), QStringLiteral("settings.prefix.header")),
                   {box({
                       prefixRow,
                       toggleRow(QStringLiteral("settings.prefix.immediate"),
                                 loc.localized(QStringLiteral("settings.prefix.immediate.help")),
                                 [&store] { return store.settings().expandImmediately; },
                                 [this](bool on) { writeSettings([on](AppSettings &s) { s.expandImmediately = on; }); }),
                   })});
}

void SettingsView::prefixEdited(const QString &text)
{
    const QString cleaned = AppSettings::cleanedPrefix(text);
    m_prefixText = cleaned;
    if (m_prefixField && m_prefixField->text() != cleaned) {
        const QSignalBlocker blocker(m_prefixField);
        m_prefixField->setText(cleaned);
    }
    if (m_services.store.settings().prefix != cleaned)
        writeSettings([&cleaned](AppSettings &s) { s.prefix = cleaned; });
}

QWidget *SettingsView::permissions()
{
    LocalizationManager &loc = m_services.loc;
    const Palette p = palette();
    QWidget *trailing = nullptr;
    if (m_keyboardAccessGranted) {
        trailing = SettingsFrame::label(QStringLiteral("checkmark.circle"),
                                        loc.localized(QStringLiteral("settings.permission.granted")), p.ok.resolved(),
                                        TextStyle::body, nullptr);
        trailing->setObjectName(QStringLiteral("settings.permission.granted"));
    } else {
        QPushButton *open = SettingsFrame::button(QStringLiteral("settings.permission.openSettings"),
                                                  loc.localized(QStringLiteral("settings.permission.openSettings")),
                                                  nullptr);
        connect(open, &QPushButton::clicked, this, [this] {
            if (m_services.keyboardAccess)
                m_services.keyboardAccess->requestAndOpenSettings(QStringLiteral("settings"));
        });
        trailing = open;
    }
    // There is no stored grant to clear on this desktop (the session grants access), so the
    // block that offers to clear one is not shown.
    return section(header(QStringLiteral("lock.shield"), QStringLiteral("settings.permission.header")),
                   {box({row(QStringLiteral("settings.permission.accessibility"),
                             loc.localized(QStringLiteral("settings.permission.accessibility.help")), trailing)})});
}

QWidget *SettingsView::excluded()
{
    LocalizationManager &loc = m_services.loc;
    const Palette p = palette();
    QList<QWidget *> rows;
    const QStringList identifiers = m_services.store.settings().excludedWindowClasses;
    if (identifiers.isEmpty()) {
        auto *empty = new QWidget;
        auto *line = new QVBoxLayout(empty);
        line->setContentsMargins(0, 9, 0, 9);
        QLabel *text = SettingsFrame::text(loc.localized(QStringLiteral("settings.excluded.empty")), TextStyle::body, empty);
        text->setObjectName(QStringLiteral("settings.excluded.empty"));
        SettingsFrame::tint(text, p.muted.resolved());
        line->addWidget(text);
        rows.append(empty);
    }
    const QList<DesktopEntries::Entry> applications =
        identifiers.isEmpty() ? QList<DesktopEntries::Entry>() : DesktopEntries::installed();
    for (const QString &identifier : identifiers) {
        QPushButton *remove = SettingsFrame::button(QStringLiteral("settings.excluded.remove"),
                                                    loc.localized(QStringLiteral("settings.excluded.remove")), nullptr);
        remove->setProperty("identifier", identifier);
        connect(remove, &QPushButton::clicked, this, [this, identifier] { removeExcludedApp(identifier); });
        QWidget *entry = row2(DesktopEntries::displayName(identifier, applications), remove);
        entry->setObjectName(QStringLiteral("excluded:") + identifier);
        rows.append(entry);
    }
    auto *last = new QWidget;
    auto *line = new QHBoxLayout(last);
    line->setContentsMargins(0, 9, 0, 9);
    QPushButton *add = SettingsFrame::button(QStringLiteral("settings.excluded.add"),
                                             loc.localized(QStringLiteral("settings.excluded.add")), last);
    connect(add, &QPushButton::clicked, this, &SettingsView::addExcludedApp);
    line->addWidget(add);
    line->addSpacing(12);
    QLabel *footer = SettingsFrame::text(loc.localized(QStringLiteral("settings.excluded.footer")), TextStyle::subheadline,
                                         last, true);
    SettingsFrame::tint(footer, p.muted.resolved());
    line->addWidget(footer, 1);
    rows.append(last);

    return section(header(QStringLiteral("nosign"), QStringLiteral("settings.excluded.header")), {box(rows)});
}

void SettingsView::addExcludedApp()
{
    const QStringList chosen = m_prompts.chooseApplications(this);
    for (const QString &identifier : chosen) {
        if (identifier.isEmpty() || m_services.store.settings().excludedWindowClasses.contains(identifier))
            continue;
        writeSettings([&identifier](AppSettings &s) { s.excludedWindowClasses.append(identifier); });
    }
}

void SettingsView::removeExcludedApp(const QString &identifier)
{
    writeSettings([&identifier](AppSettings &s) { s.excludedWindowClasses.removeAll(identifier); });
}
