#include "Settings/SettingsView.h"

#include "Expansion/HotkeyFormatter.h"
#include "Localization/LocalizationManager.h"
#include "Settings/QuickAddBindingHelp.h"
#include "Settings/SettingsFrame.h"
#include "Settings/ShortcutRecorderView.h"
#include "Store/Store.h"
#include "UI/AppearanceSettings.h"
#include "UI/PaletteBox.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The Shortcuts tab: quick add, the search palette and the tray menu, each with its hot key.

QWidget *SettingsView::recorderRow(const QString &titleKey, const std::optional<QString> &hint,
                                   quint32 AppSettings::*keyCode, quint32 AppSettings::*modifiers,
                                   std::function<bool()> enabled)
{
    Store &store = m_services.store;
    auto *recorder = new ShortcutRecorderView(
        [&store, keyCode, modifiers] {
            const AppSettings &settings = store.settings();
            return std::pair<quint32, quint32>(settings.*keyCode, settings.*modifiers);
        },
        [this, keyCode, modifiers](quint32 code, quint32 mask) {
            // One write for the pair: the hot keys never see the new key with the old modifiers.
            writeSettings([&](AppSettings &s) {
                s.*keyCode = code;
                s.*modifiers = mask;
            });
        },
        m_services.loc, m_services.keyboardLayout);
    recorder->setObjectName(titleKey);
    m_refreshers.append([recorder, enabled] {
        if (enabled)
            recorder->setEnabled(enabled());
        recorder->refresh();
    });

    auto *wrapper = new QWidget;
    auto *column = new QVBoxLayout(wrapper);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QWidget *line = row(titleKey, hint, recorder);
    line->setParent(wrapper);
    column->addWidget(line);
    QLabel *refusal = SettingsFrame::text(QString(), TextStyle::subheadline, wrapper, true);
    refusal->setObjectName(QStringLiteral("refusal"));
    refusal->setContentsMargins(0, 0, 0, 8);
    SettingsFrame::tint(refusal, palette().warn.resolved());
    refusal->hide();
    column->addWidget(refusal);
    connect(recorder, &ShortcutRecorderView::refusalChanged, refusal, [refusal](const QString &reason) {
        refusal->setText(reason);
        refusal->setVisible(!reason.isEmpty());
    });
    return wrapper;
}

QWidget *SettingsView::quickAdd()
{
    LocalizationManager &loc = m_services.loc;
    QPushButton *explain = SettingsFrame::button(QStringLiteral("settings.quickAdd.openServices"),
                                                 loc.localized(QStringLiteral("settings.quickAdd.openServices")), nullptr);
    connect(explain, &QPushButton::clicked, this, [this] {
        const AppSettings &settings = m_services.store.settings();
        QuickAddBindingHelp::show(this, m_services.loc,
                                  HotkeyFormatter::description(settings.quickAddKeyCode, settings.quickAddModifiers,
                                                               m_services.keyboardLayout));
    });
    return section(header(QStringLiteral("plus.rectangle.on.rectangle"), QStringLiteral("settings.quickAdd.header")),
                   {box({
                       row(QStringLiteral("settings.quickAdd.service"),
                           loc.localized(QStringLiteral("settings.quickAdd.service.help")), explain),
                       recorderRow(QStringLiteral("settings.quickAdd.shortcut"),
                                   loc.localized(QStringLiteral("settings.quickAdd.shortcut.help")),
                                   &AppSettings::quickAddKeyCode, &AppSettings::quickAddModifiers),
                   })});
}

QWidget *SettingsView::search()
{
    Store &store = m_services.store;
    LocalizationManager &loc = m_services.loc;
    return section(header(QStringLiteral("magnifyingglass"), QStringLiteral("settings.search.header")),
                   {box({
                       toggleRow(QStringLiteral("settings.search.enable"), loc.localized(QStringLiteral("settings.search.help")),
                                 [&store] { return store.settings().inlineSearchEnabled; },
                                 [this](bool on) { writeSettings([on](AppSettings &s) { s.inlineSearchEnabled = on; }); }),
                       recorderRow(QStringLiteral("settings.search.shortcut"), std::nullopt,
                                   &AppSettings::inlineSearchKeyCode, &AppSettings::inlineSearchModifiers,
                                   [&store] { return store.settings().inlineSearchEnabled; }),
                   })});
}

QWidget *SettingsView::menuBar()
{
    Store &store = m_services.store;
    LocalizationManager &loc = m_services.loc;
    AppearanceSettings &appearance = m_services.appearance;
    return section(header(QStringLiteral("menubar.rectangle"), QStringLiteral("settings.menuBar.header")),
                   {box({
                       toggleRow(QStringLiteral("settings.menuBar.showIcon"), std::nullopt,
                                 [&appearance] { return appearance.showTrayIcon(); },
                                 [&appearance](bool on) { appearance.setShowTrayIcon(on); }),
                       toggleRow(QStringLiteral("settings.menuBar.showSnippets"),
                                 loc.localized(QStringLiteral("settings.menuBar.showSnippets.help")),
                                 [&store] { return store.settings().menuShowsSnippets; },
                                 [this](bool on) { writeSettings([on](AppSettings &s) { s.menuShowsSnippets = on; }); }),
                       recorderRow(QStringLiteral("settings.menuBar.pauseShortcut"), std::nullopt,
                                   &AppSettings::pauseKeyCode, &AppSettings::pauseModifiers),
                   })});
}
